#pragma once
// Sleep and local time. The real clock sleeps; tests use a virtual clock so
// that long waits take no real time while the order of events stays exact.

#include <cstdint>
#include <ctime>

class IClock {
public:
    virtual ~IClock() = default;
    virtual void sleep(int milliseconds) = 0;
    // Milliseconds since an arbitrary origin, monotonic.
    virtual int64_t now() const = 0;
    virtual std::tm localTime() const = 0;
};
