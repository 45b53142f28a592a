/*
 * Drives SerialPort through a pseudo-terminal, so the line settings and the byte traffic are
 * checked without serial hardware. The port opens the slave side by its path, while the test plays
 * the far end through the master side or inspects the line through PtyPair's own slave descriptor.
 * Tests that read first wait until the kernel has queued the bytes, because the port's read does
 * not wait for them. Ports and pairs are built afresh inside the tests, so no line state passes
 * from one to the next.
 */
#include "platform/SerialPort.h"
#include "tests/platform/PtyPair.h"

#include <gtest/gtest.h>

#include <termios.h>

// Opens the port with a row's settings and reads them back from the terminal itself, so what is
// checked is what the kernel took on.
TEST(SerialPort, AppliesLineSettings)
{
    struct Case {
        int baud;
        speed_t speed;
        int dataBits;
        int stopBits;
        int parity;
        // PARENB is listed for completeness but masked out of the comparison: even parity expects
        // no remaining flag, mark parity expects PARODD and CMSPAR.
        tcflag_t parityFlags;
    } cases[] = {
        {1200, B1200, 8, SerialPort::OneStopBit, SerialPort::NoParity, 0},
        {9600, B9600, 7, SerialPort::TwoStopBits, SerialPort::EvenParity, PARENB},
        {19200, B19200, 8, SerialPort::OneStopBit, SerialPort::OddParity, PARENB | PARODD},
        {57600, B57600, 6, SerialPort::OneStopBit, SerialPort::MarkParity, PARENB | PARODD | CMSPAR},
        {115200, B115200, 5, SerialPort::OneAndHalfStopBits, SerialPort::SpaceParity, PARENB | CMSPAR},
    };
    for (const Case& c : cases) {
        PtyPair pty;
        SerialPort port;
        ASSERT_TRUE(port.open(pty.slavePath, c.baud, c.dataBits, c.stopBits, c.parity)) << c.baud;
        termios tio{};
        // Terminal attributes belong to the device and not to a descriptor, so this second
        // descriptor sees what the port has set.
        ASSERT_EQ(tcgetattr(pty.slave, &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), c.speed) << c.baud;
        EXPECT_EQ(cfgetispeed(&tio), c.speed) << c.baud;
        // One and a half stop bits and two are both expected as CSTOPB.
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.stopBits != SerialPort::OneStopBit) << c.baud;
        // A pseudo-terminal always reports 8 data bits and no parity bit;
        // the parity kind flags stay as set.
        EXPECT_EQ(tio.c_cflag & (PARODD | CMSPAR), c.parityFlags & ~PARENB) << c.baud;
        // Raw, no flow control, reads never wait.
        EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
        EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(tio.c_oflag & OPOST, 0u);
        // With VMIN and VTIME both 0, a read returns at once with whatever is queued, even
        // nothing.
        EXPECT_EQ(tio.c_cc[VMIN], 0);
        EXPECT_EQ(tio.c_cc[VTIME], 0);
    }
}

TEST(SerialPort, RefusesSettingsTheLineCannotTake)
{
    // Every row spoils one value of a setting that is otherwise accepted, 9600 baud with 8, 0, 0,
    // so a refusal points at that value.
    struct Case { int baud, dataBits, stopBits, parity; } cases[] = {
        {600, 8, 0, 0}, {9600, 4, 0, 0}, {9600, 9, 0, 0}, {9600, 8, 3, 0}, {9600, 8, 0, 5},
    };
    for (const Case& c : cases) {
        PtyPair pty;
        SerialPort port;
        EXPECT_FALSE(port.open(pty.slavePath, c.baud, c.dataBits, c.stopBits, c.parity))
            << c.baud << " " << c.dataBits << " " << c.stopBits << " " << c.parity;
        EXPECT_FALSE(port.isOpen());
    }
    SerialPort missing;
    EXPECT_FALSE(missing.open("/nonexistent/ttyS99", 9600, 8, 0, 0));
    EXPECT_FALSE(missing.open("", 9600, 8, 0, 0));
}

TEST(SerialPort, RawBytesCrossUnchangedBothWays)
{
    // Bytes a cooked line would eat or change: NUL, XON, XOFF, CR, LF,
    // 0xFF, DEL, Ctrl-C.
    const std::vector<unsigned char> bytes = {0x00, 0x11, 0x13, 0x0D, 0xFF, 0x0A, 0x7F, 0x03, 0x16};
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath, 9600, 8, 0, 0));

    ASSERT_EQ(port.write(bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
    EXPECT_EQ(pty.readMaster(bytes.size()), bytes);

    ASSERT_TRUE(pty.writeMaster(bytes));
    // The bytes reach the slave's queue in their own time; reading before they are there would
    // return fewer.
    ASSERT_EQ(PtyPair::waitQueued(port.descriptor(), static_cast<int>(bytes.size())),
              static_cast<int>(bytes.size()));
    std::vector<unsigned char> got(bytes.size());
    EXPECT_EQ(port.read(got.data(), static_cast<int>(got.size())), static_cast<int>(bytes.size()));
    EXPECT_EQ(got, bytes);
}

TEST(SerialPort, ReadTakesOnlyWhatIsWaiting)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath, 115200, 8, 0, 0));
    unsigned char buffer[128];
    EXPECT_EQ(port.read(buffer, sizeof buffer), 0);

    // The 300 bytes are taken with a buffer of 128 as 128, 128 and 44, and a further read finds 0.
    std::vector<unsigned char> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i);
    ASSERT_TRUE(pty.writeMaster(bytes));
    ASSERT_EQ(PtyPair::waitQueued(port.descriptor(), 300), 300);

    std::vector<unsigned char> got;
    for (int expected : {128, 128, 44, 0}) {
        int n = port.read(buffer, sizeof buffer);
        EXPECT_EQ(n, expected);
        // A negative result adds nothing, so a failing read shows up as a mismatch and not as a
        // bad range.
        got.insert(got.end(), buffer, buffer + (n > 0 ? n : 0));
    }
    EXPECT_EQ(got, bytes);
}

TEST(SerialPort, WriteGivesUpWhenTheLineTakesNoMore)
{
    // Nobody reads the master: the kernel buffers fill and the write must
    // return what it placed instead of hanging.
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath, 9600, 8, 0, 0));
    // One MiB is far more than a pseudo-terminal buffers, so a full count would mean that somebody
    // had drained it.
    std::vector<unsigned char> big(1 << 20, 0x55);
    int written = port.write(big.data(), static_cast<int>(big.size()));
    EXPECT_GT(written, 0);
    EXPECT_LT(written, static_cast<int>(big.size()));
}

TEST(SerialPort, ControlLinesOnAPseudoTerminalAreNoError)
{
    PtyPair pty;
    SerialPort port;
    // A port that is not open refuses the control lines; once open, it reports success on this
    // terminal.
    EXPECT_FALSE(port.setRts(true));
    ASSERT_TRUE(port.open(pty.slavePath, 9600, 8, 0, 0));
    EXPECT_TRUE(port.setRts(true));
    EXPECT_TRUE(port.setRts(false));
    EXPECT_TRUE(port.setDtr(false));
    EXPECT_TRUE(port.setDtr(true));
}

TEST(SerialPort, ClosesOnceAndReadsNothingClosed)
{
    PtyPair pty;
    SerialPort port;
    // Closing a port that is not open counts as success, before the first open as after a close.
    EXPECT_TRUE(port.close());
    ASSERT_TRUE(port.open(pty.slavePath, 9600, 8, 0, 0));
    // A second open is refused while the port is open.
    EXPECT_FALSE(port.open(pty.slavePath, 9600, 8, 0, 0));
    EXPECT_TRUE(port.close());
    EXPECT_FALSE(port.isOpen());
    EXPECT_TRUE(port.close());
    unsigned char byte = 0;
    EXPECT_EQ(port.read(&byte, 1), 0);
    EXPECT_EQ(port.write(&byte, 1), 0);
}
