/*
 * Converts log text for the pane, and measures and trims it in the control's own text positions.
 */
#include "app/WxLogSink.h"

#include "panels/toolkit/Text1252.h"

#include <wx/textctrl.h>

void WxLogSink::append(const std::string& text)
{
    pane->AppendText(toWx(text));
}

size_t WxLogSink::length() const
{
    return static_cast<size_t>(pane->GetLastPosition());
}

void WxLogSink::removeFront(size_t count)
{
    pane->Remove(0, static_cast<long>(count));
}
