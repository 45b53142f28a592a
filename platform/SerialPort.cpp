/*
 * Drives a tty through termios, ioctl and a descriptor that stays non-blocking from open to close.
 * open claims the device, applies the settings and only then stores the descriptor in fd_, whose
 * negative value means closed. Reads are sized by the driver's count of queued bytes, writes
 * alternate between write and poll until a deadline, and both modem lines go through setLine.
 */
#include "platform/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool speedOf(int baudRate, speed_t& speed)
{
    switch (baudRate) {
    case 1200: speed = B1200; return true;
    case 2400: speed = B2400; return true;
    case 4800: speed = B4800; return true;
    case 9600: speed = B9600; return true;
    case 19200: speed = B19200; return true;
    case 38400: speed = B38400; return true;
    case 57600: speed = B57600; return true;
    case 115200: speed = B115200; return true;
    default: return false;
    }
}

bool sizeOf(int dataBits, tcflag_t& size)
{
    switch (dataBits) {
    case 5: size = CS5; return true;
    case 6: size = CS6; return true;
    case 7: size = CS7; return true;
    case 8: size = CS8; return true;
    default: return false;
    }
}

// Starts from the device's current settings and builds the new ones in a local copy; an
// unsupported code returns before tcsetattr, so the line settings are then unchanged.
bool applySettings(int fd, int baudRate, int dataBits, int stopBits, int parity)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);

    speed_t speed;
    tcflag_t size;
    if (!speedOf(baudRate, speed) || !sizeOf(dataBits, size))
        return false;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    // The data size is a field of several bits, so CSIZE must be cleared before size is or-ed in;
    // CLOCAL makes the driver ignore the carrier line.
    tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    tio.c_cflag |= size | CREAD | CLOCAL;

    // Linux has no one and a half stop bits; a UART gives 1.5 for two at
    // five data bits, as the code means.
    switch (stopBits) {
    case SerialPort::OneStopBit: break;
    case SerialPort::OneAndHalfStopBits:
    case SerialPort::TwoStopBits: tio.c_cflag |= CSTOPB; break;
    default: return false;
    }
    // With CMSPAR the parity bit is fixed instead of computed: PARODD makes it 1 (mark), its
    // absence 0 (space).
    switch (parity) {
    case SerialPort::NoParity: break;
    case SerialPort::OddParity: tio.c_cflag |= PARENB | PARODD; break;
    case SerialPort::EvenParity: tio.c_cflag |= PARENB; break;
    case SerialPort::MarkParity: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case SerialPort::SpaceParity: tio.c_cflag |= PARENB | CMSPAR; break;
    default: return false;
    }
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

} // namespace

SerialPort::~SerialPort()
{
    close();
}

bool SerialPort::open(const std::string& device, int baudRate, int dataBits, int stopBits, int parity)
{
    if (isOpen() || device.empty())
        return false;
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (ioctl(fd, TIOCEXCL) != 0 || !applySettings(fd, baudRate, dataBits, stopBits, parity)) {
        ::close(fd);
        return false;
    }
    // Discards what is queued in both directions, so bytes left from before are not taken for new
    // input.
    tcflush(fd, TCIOFLUSH);
    // setLine refuses while fd_ is negative, so it is set before the lines are raised.
    fd_ = fd;
    // DTR on for the modem; RTS up, as a handshake line with room to spare
    // would be.
    setDtr(true);
    setRts(true);
    return true;
}

bool SerialPort::close()
{
    if (fd_ < 0)
        return true;
    int fd = fd_;
    fd_ = -1;
    // Never retried: after EINTR the descriptor is already gone on Linux.
    return ::close(fd) == 0 || errno == EINTR;
}

int SerialPort::write(const unsigned char* data, int count)
{
    if (fd_ < 0 || count <= 0)
        return 0;
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole call, however many pieces the driver takes: if it accepts 60
    // of 100 bytes and then stalls, 60 is returned once the time is up.
    const auto deadline = Clock::now() + std::chrono::milliseconds(WriteTimeoutMs);
    int done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, data + done, static_cast<size_t>(count - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            break;
    }
    return done;
}

int SerialPort::waiting() const
{
    if (fd_ < 0)
        return 0;
    int queued = 0;
    if (ioctl(fd_, FIONREAD, &queued) != 0 || queued < 0)
        return 0;
    return queued;
}

int SerialPort::read(unsigned char* data, int max)
{
    // A closed port is caught here too, since waiting gives 0 for it. With 10 bytes queued and max
    // 4, 4 are read and 6 stay for the next call.
    int queued = waiting();
    if (queued == 0 || max <= 0)
        return 0;
    int wanted = queued < max ? queued : max;
    ssize_t n;
    do {
        n = ::read(fd_, data, static_cast<size_t>(wanted));
    } while (n < 0 && errno == EINTR);
    return n > 0 ? static_cast<int>(n) : 0;
}

bool SerialPort::setRts(bool on)
{
    return setLine(TIOCM_RTS, on);
}

bool SerialPort::setDtr(bool on)
{
    return setLine(TIOCM_DTR, on);
}

bool SerialPort::setLine(int bit, bool on)
{
    if (fd_ < 0)
        return false;
    // TIOCMBIS and TIOCMBIC change just the bit given, so moving RTS leaves DTR as it is.
    if (ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) == 0)
        return true;
    // A pseudo-terminal or a bare adapter has no modem lines.
    return errno == ENOTTY || errno == EINVAL;
}
