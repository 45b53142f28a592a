#pragma once
// A repeating timer owned by the main window (the 20 ms link timer and the
// 20000 ms poll timer).

class ITimer {
public:
    virtual ~ITimer() = default;
    virtual bool start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual int interval() const = 0;
    virtual bool isRunning() const = 0;
};
