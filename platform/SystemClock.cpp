/*
 * Waits and elapsed time come from the standard library's timing, calendar time from the system's
 * wall clock.
 */
#include "platform/SystemClock.h"

#include <chrono>
#include <thread>

void SystemClock::sleep(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int64_t SystemClock::now() const
{
    using namespace std::chrono;
    // Only differences between two calls mean anything; setting the system time does not disturb
    // them.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::tm SystemClock::localTime() const
{
    std::time_t t = std::time(nullptr);
    std::tm result{};
    localtime_r(&t, &result);
    return result;
}

SystemClock& SystemClock::instance()
{
    static SystemClock clock;
    return clock;
}
