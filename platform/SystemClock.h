#pragma once
// The real clock: sleeps the thread and reads the local time.

#include "platform/IClock.h"

class SystemClock : public IClock {
public:
    void sleep(int milliseconds) override;
    int64_t now() const override;
    std::tm localTime() const override;

    // The one clock of the program.
    static SystemClock& instance();
};
