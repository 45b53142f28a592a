/*
 * Passes open, close, RTS changes and bytes on to the serial device, or to the test stream while
 * one is set. Until open succeeds, setRts fails and transfers return 0. Each call looks at
 * testStream_ afresh, so it must stay the same from open to close.
 */
#include "link/CPortCom.h"

#include "platform/ComPorts.h"
#include "platform/IByteStream.h"

namespace {
constexpr int RtsDropped = 0;
constexpr int RtsAsserted = 1;
constexpr int RtsHandshake = 2;
constexpr int ModemConnection = 2;
}

CPortCom::CPortCom()
    : portsFolder_(ComPorts::DefaultPortsFolder)
{
    init();
}

CPortCom::~CPortCom()
{
    close();
}

void CPortCom::init()
{
    open_ = false;
    rtsState_ = RtsDropped;
}

bool CPortCom::open(int port, int baudRate, int byteSize, int stopBits, int parity)
{
    if (open_)
        return true;
    if (!testStream_ &&
        !port_.open(ComPorts::devicePath(port, portsFolder_), baudRate, byteSize, stopBits, parity))
        return false;
    open_ = true;
    // The line opens under handshake control, which with no flow control
    // keeps RTS up.
    rtsState_ = RtsHandshake;
    return true;
}

bool CPortCom::close()
{
    if (!open_)
        return true;
    // Cleared before the device closes, so even after a failed close the next one returns true
    // without trying again.
    open_ = false;
    return testStream_ ? true : port_.close();
}

bool CPortCom::setRts(int mode, int connectionType)
{
    if (!open_)
        return false;
    // Mode 0 gives 0 for connection type 2 but 2 for type 1, and 2 still raises the line below.
    int state = mode == 1 ? RtsAsserted : (connectionType == ModemConnection ? RtsDropped : RtsHandshake);
    // Handshake with no flow control and room in the input queue holds the
    // line up.
    if (!testStream_ && !port_.setRts(state != RtsDropped))
        return false;
    rtsState_ = state;
    return true;
}

int CPortCom::write(const unsigned char* data, int count)
{
    if (!open_)
        return 0;
    if (testStream_) {
        int n = testStream_->write(data, count);
        // A negative stream result becomes 0, the same as nothing written.
        return n > 0 ? n : 0;
    }
    return port_.write(data, count);
}

int CPortCom::read(unsigned char* data, int max)
{
    if (!open_)
        return 0;
    if (testStream_) {
        int n = testStream_->read(data, max);
        return n > 0 ? n : 0;
    }
    return port_.read(data, max);
}
