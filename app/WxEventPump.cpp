#include "app/WxEventPump.h"

#include <wx/app.h>

void WxEventPump::yield()
{
    // Only when not already yielding: a wait inside a handler reached from a
    // yield must not recurse into the toolkit's loop.
    if (wxTheApp != nullptr) {
        wxTheApp->Yield(true);
    }
}
