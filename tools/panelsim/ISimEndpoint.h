#pragma once
// One end of the simulated line: what the program writes goes in, what the
// panel (or the modem in front of it) answers comes out when it is due.

#include <cstdint>

class ISimEndpoint {
public:
    virtual ~ISimEndpoint() = default;
    virtual void input(const unsigned char* data, int count, int64_t now) = 0;
    // Bytes due by now, at most max; -1 once the line is closed.
    virtual int output(unsigned char* data, int max, int64_t now) = 0;
};
