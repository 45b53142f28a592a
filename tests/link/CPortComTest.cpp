/*
 * Runs CPortCom against a pseudo-terminal: the port opens the COM7 link in a temporary folder, and
 * the test plays the far end through the master side. What the port writes is read there, what it
 * reads is written there, and line settings are checked through the test's own slave descriptor.
 */
#include "link/CPortCom.h"
#include "tests/platform/PtyPair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>
#include <termios.h>

namespace fs = std::filesystem;

namespace {

// A program folder whose ports/COM7 link leads to a pseudo-terminal.
class CPortComTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(pty.slavePath.empty());
        char pattern[] = "/tmp/kestrin-portcom-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        fs::create_symlink(pty.slavePath, folder / "COM7");
        port.setPortsFolder(folder.string());
    }
    void TearDown() override
    {
        // The port is closed before the folder that holds its link is removed.
        port.close();
        fs::remove_all(folder);
    }

    PtyPair pty;
    fs::path folder;
    CPortCom port;
};

} // namespace

TEST_F(CPortComTest, OpensTheDeviceTheComLinkNames)
{
    EXPECT_FALSE(port.open(97, 9600, 8, 0, 0));
    EXPECT_FALSE(port.isOpen());
    ASSERT_TRUE(port.open(7, 9600, 8, 0, 0));

    // Includes bytes to which a terminal can give a meaning, such as 0x11 and 0x13 for flow
    // control and 0x0D for carriage return. They must come through unchanged.
    const unsigned char frame[] = {0x16, 0x00, 0x11, 0x13, 0x0D, 0xFF};
    EXPECT_EQ(port.write(frame, sizeof frame), static_cast<int>(sizeof frame));
    EXPECT_EQ(pty.readMaster(sizeof frame), std::vector<unsigned char>(frame, frame + sizeof frame));
}

TEST_F(CPortComTest, SecondOpenKeepsTheFirstSettings)
{
    ASSERT_TRUE(port.open(7, 9600, 8, 0, 0));
    // Reports success although the port keeps 9600 baud and one stop bit; new settings need a
    // close first.
    EXPECT_TRUE(port.open(7, 19200, 8, 2, 0));
    termios tio{};
    // Terminal settings belong to the device, not to a descriptor, so the test's own slave
    // descriptor shows what the port has set.
    ASSERT_EQ(tcgetattr(pty.slave, &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));
    EXPECT_EQ(tio.c_cflag & CSTOPB, 0u);
}

TEST_F(CPortComTest, ReadsOnlyWhatHasArrived)
{
    ASSERT_TRUE(port.open(7, 115200, 8, 0, 0));
    unsigned char buffer[128];
    // An idle line gives 0 at once; a read that blocked would hang the test here.
    EXPECT_EQ(port.read(buffer, sizeof buffer), 0);

    ASSERT_TRUE(pty.writeMaster(std::vector<unsigned char>(300, 0x5A)));
    // The bytes cross the kernel on their own time: wait for them at the
    // far end of the link, without a fixed sleep.
    ASSERT_EQ(PtyPair::waitQueued(pty.slave, 300), 300);
    for (int expected : {128, 128, 44, 0})
        EXPECT_EQ(port.read(buffer, sizeof buffer), expected);
}

TEST_F(CPortComTest, RtsModesFollowTheConnectionType)
{
    ASSERT_TRUE(port.open(7, 9600, 8, 0, 0));
    // Each row is mode, type and resulting state. Mode 1 gives state 1, while mode 0 gives 0 for
    // type 2 but 2 for types 1 and 3.
    struct Case { int mode, type, state; } cases[] = {
        {1, 2, 1}, {0, 2, 0}, {1, 3, 1}, {0, 3, 2}, {0, 1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(port.setRts(c.mode, c.type)) << c.mode << " " << c.type;
        EXPECT_EQ(port.getRtsState(), c.state) << c.mode << " " << c.type;
    }
}

TEST_F(CPortComTest, ClosedPortDoesNothing)
{
    unsigned char byte = 0x41;
    // A closed port reads 0, the same as an open but idle one, so callers must ask isOpen to tell
    // them apart.
    EXPECT_EQ(port.read(&byte, 1), 0);
    EXPECT_EQ(port.write(&byte, 1), 0);
    EXPECT_FALSE(port.setRts(1, 2));
    EXPECT_TRUE(port.close());
    ASSERT_TRUE(port.open(7, 9600, 8, 0, 0));
    EXPECT_TRUE(port.close());
    EXPECT_TRUE(port.close());
    EXPECT_EQ(port.write(&byte, 1), 0);
}
