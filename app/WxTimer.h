#pragma once
// One of the main window's two repeating timers, as the controller and the
// protocol start and stop it.

#include "platform/ITimer.h"

class wxTimer;

class WxTimer : public ITimer {
public:
    explicit WxTimer(wxTimer* timer) : timer(timer) {}
    bool start(int milliseconds) override;
    void stop() override;
    int interval() const override;
    bool isRunning() const override;

private:
    wxTimer* timer;   // the frame's
};
