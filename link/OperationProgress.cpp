#include "link/OperationProgress.h"

#include "platform/IEventPump.h"
#include "platform/IProgress.h"

namespace OperationProgress {

bool cancelled(IProgress* progress, const int* counter, IEventPump* pump, const std::string& text)
{
    if (progress && counter)
        return !progress->update(*counter, text);
    if (pump)
        pump->yield();
    return false;
}

}  // namespace OperationProgress
