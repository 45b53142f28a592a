#pragma once
// The serial port under the link, opened by COM number with the line
// settings of the connection: writes a frame or a modem command with a
// bounded wait, reads only what has already arrived, and switches the RTS
// line for the modem connection types. It reports results only; the texts
// the user sees belong to the link.

#include "platform/SerialPort.h"

#include <string>

class IByteStream;

class CPortCom {
public:
    CPortCom();
    ~CPortCom();
    CPortCom(const CPortCom&) = delete;
    CPortCom& operator=(const CPortCom&) = delete;

    void init();
    // Already open: true, and the settings of the first open stay.
    bool open(int port, int baudRate, int byteSize, int stopBits, int parity);
    // Closing a closed port is true.
    bool close();
    bool isOpen() const { return open_; }
    // Mode 1 asserts RTS; mode 0 drops it on a Modem connection and leaves it
    // to the handshake on any other type.
    bool setRts(int mode, int connectionType);
    int write(const unsigned char* data, int count);
    int read(unsigned char* data, int max);

    // Where the ports/COM<n> links live (the program folder's "ports").
    void setPortsFolder(const std::string& folder) { portsFolder_ = folder; }
    const std::string& getPortsFolder() const { return portsFolder_; }
    // Tests: while set, the port opens on this stream instead of a device.
    void setTestStream(IByteStream* stream) { testStream_ = stream; }
    // The RTS state last chosen: 1 asserted, 0 dropped, 2 handshake.
    int getRtsState() const { return rtsState_; }

private:
    SerialPort port_;
    std::string portsFolder_;
    IByteStream* testStream_ = nullptr;
    bool open_ = false;
    int rtsState_ = 0;
};
