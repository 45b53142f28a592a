/*
 * Passes calls to the frame's timer, which once started repeats until it is stopped.
 */
#include "app/WxTimer.h"

#include <wx/timer.h>

bool WxTimer::start(int milliseconds)
{
    return timer->Start(milliseconds, wxTIMER_CONTINUOUS);
}

void WxTimer::stop()
{
    timer->Stop();
}

int WxTimer::interval() const
{
    return timer->GetInterval();
}

bool WxTimer::isRunning() const
{
    return timer->IsRunning();
}
