#pragma once
// A serial line on a device path (a UART, a USB adapter, a pseudo-terminal),
// in raw mode with no flow control. A read takes only what is already
// waiting and never blocks; a write waits a bounded time for the driver to
// take the bytes.

#include "platform/IByteStream.h"

#include <string>

class SerialPort : public IByteStream {
public:
    // Line-setting codes as the link keeps them.
    enum StopBitsCode { OneStopBit = 0, OneAndHalfStopBits = 1, TwoStopBits = 2 };
    enum ParityCode { NoParity = 0, OddParity = 1, EvenParity = 2, MarkParity = 3, SpaceParity = 4 };

    static constexpr int WriteTimeoutMs = 1000;

    SerialPort() = default;
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device for this program alone and applies the line settings.
    // False when the device cannot be opened or refuses a setting; the port
    // then stays closed.
    bool open(const std::string& device, int baudRate, int dataBits, int stopBits, int parity);
    // False when the descriptor could not be closed; the port is closed
    // either way. Closing a closed port is true.
    bool close();
    bool isOpen() const { return fd_ >= 0; }

    // Bytes handed to the driver: all of them, or fewer when it did not take
    // them within WriteTimeoutMs.
    int write(const unsigned char* data, int count) override;
    // At most max of the bytes already waiting; 0 when none wait.
    int read(unsigned char* data, int max) override;
    // Bytes waiting to be read.
    int waiting() const;

    // Modem control lines. A device without them (a pseudo-terminal) is not
    // an error: the call succeeds and nothing changes.
    bool setRts(bool on);
    bool setDtr(bool on);

    int descriptor() const { return fd_; }

private:
    bool setLine(int bit, bool on);

    int fd_ = -1;
};
