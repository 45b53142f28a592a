#pragma once
// The simulator's in-process end of the line: what the program's link writes
// goes straight to the panel (or the modem in front of it), and a read takes
// what the panel has made due by the clock's present time. With a virtual
// clock the program's sleeps are what moves the panel's time on.

#include "platform/IByteStream.h"

class IClock;
class ISimEndpoint;

class CSimStream : public IByteStream {
public:
    CSimStream(ISimEndpoint& endpoint, IClock& clock) : endpoint_(endpoint), clock_(clock) {}

    int write(const unsigned char* data, int count) override;
    int read(unsigned char* data, int max) override;

    // Bytes the program wrote, all of them, in order.
    int written() const { return written_; }

private:
    ISimEndpoint& endpoint_;
    IClock& clock_;
    int written_ = 0;
};
