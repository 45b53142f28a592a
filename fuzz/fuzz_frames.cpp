// Arbitrary bytes from the line into the protocol engine: the frame
// assembler, the address and CRC checks, the ACK/NAK answers, the queue and
// the reply matching must take anything without harm. The input is read as
// a script: each control byte says how many line bytes follow and what the
// program does next (a timer tick, a long silence, a ping or a reply wait).
//
// Its seeds, fuzz/corpus/frames, are such scripts carrying what a panel
// sends: a ping answered by an ACK or a NAK, then a memory, state, login,
// address or flash reply awaited, a repeat of a reply, an ACK and the data
// in one read, a broadcast, a frame for another station, and broken ones
// (a wrong CRC, a frame cut short, noise before a frame, silence). A ping
// control with an odd byte count pings station 15, the station the replies
// come from; our own station on this line is 13.

#include "link/CLink.h"
#include "link/CProtocol.h"
#include "platform/IByteStream.h"
#include "platform/VirtualClock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace {

class FuzzLine : public IByteStream {
public:
    int write(const unsigned char*, int count) override { return count; }
    int read(unsigned char* data, int max) override
    {
        int n = 0;
        while (n < max && !incoming.empty()) {
            data[n++] = incoming.front();
            incoming.pop_front();
        }
        return n;
    }
    std::deque<unsigned char> incoming;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VirtualClock clock;
    FuzzLine line;
    CLink link;
    link.setClock(&clock);
    link.setTestStream(&line);
    link.setType(ConnectionType::TCPIP);
    link.setHost("127.0.0.1");
    link.setTcpPort(1);
    if (!link.connect())
        return 0;
    CProtocol protocol;
    protocol.setLink(&link);
    protocol.setClock(&clock);
    protocol.start();

    size_t i = 0;
    while (i < size) {
        uint8_t control = data[i++];
        size_t n = std::min<size_t>(control & 0x3F, size - i);
        line.incoming.insert(line.incoming.end(), data + i, data + i + n);
        i += n;
        switch (control >> 6) {
        case 0:
            protocol.poll(20);
            break;
        case 1:
            for (int tick = 0; tick < 8; ++tick)
                protocol.poll(20);
            break;
        case 2:
            // A keep-alive the gateway acknowledges, or a broadcast nobody does.
            if (control & 1)
                protocol.ping("15");
            else if (protocol.buildApply("15", true))
                protocol.send();
            break;
        default: {
            unsigned char code = i < size ? data[i] : 0xFF;
            if (protocol.waitReply(code, 0x06, 0xB1)) {
                int count = -1;
                const unsigned char* reply = protocol.getReplyData(count);
                volatile unsigned char sink = 0;
                for (int k = 0; k < count; ++k)
                    sink ^= reply[k];
                (void)sink;
            }
            break;
        }
        }
        if (!protocol.isStarted())
            protocol.start();
    }
    return 0;
}
