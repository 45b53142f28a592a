#pragma once
// An open byte transport as the link sees it: the serial port, the TCP
// socket, or the panel simulator's in-process end in tests.

class IByteStream {
public:
    virtual ~IByteStream() = default;
    // Bytes written, or -1 when the transport failed.
    virtual int write(const unsigned char* data, int count) = 0;
    // Bytes read, at most max, without waiting: 0 when nothing is waiting,
    // -1 when the connection is lost.
    virtual int read(unsigned char* data, int max) = 0;
};
