// The simulator command as the demo script starts it, with an expander on
// its bus, asked over TCP; every wait is bounded with a generous limit.

#include "link/CFrameAssembler.h"
#include "link/Frame.h"
#include "link/ProtocolCodes.h"
#include "platform/TcpSocket.h"
#include "tools/panelsim/CSimProcess.h"
#include "tests/panelsim/SimRequests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#ifdef KESTRIN_PANELSIM_COMMAND

namespace {

using Bytes = std::vector<unsigned char>;

const std::string Models = std::string(KESTRIN_DATA) + "/models/";

// Up to eight bytes of a station's EEPROM, read without source flag (the
// reply alone answers); empty when no reply has come within 5 s, however the
// bytes before it trickle in.
Bytes readEeprom(TcpSocket& line, unsigned char station, int address, int count)
{
    const Bytes frame = readEepromRequest(station, address, count, false);
    const int length = static_cast<int>(frame.size());
    if (line.send(reinterpret_cast<const char*>(frame.data()), length) != length)
        return {};
    CFrameAssembler assembler;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        char byte = 0;
        if (left.count() <= 0 || line.waitReadable(static_cast<int>(left.count())) != 1 || line.receive(&byte, 1) != 1)
            return {};
        if (assembler.push(static_cast<unsigned char>(byte)) && assembler.frame()[0] == FrameStart::Fresh)
            return Bytes(assembler.frame() + 7, assembler.frame() + 7 + count);
    }
}

}  // namespace

TEST(SimCommand, ServesThePanelItsKeypadAndAnExpanderEachFromItsOwnMemory)
{
    CSimProcess simulator;
    ASSERT_TRUE(simulator.start(KESTRIN_PANELSIM_COMMAND, {"--model", Models + "KX100-2.xml", "--expander",
                                                           Models + "KXE8-1.xml", "--tcp", "127.0.0.1:0"}))
        << simulator.lastError();
    {
        TcpSocket line;
        std::string error;
        ASSERT_TRUE(line.create() && line.connect("127.0.0.1", simulator.port(), 5000, error)) << error;
        // The keypad's backlight level and key beep sit at 0010 of its own
        // memory; the panel has nothing there; the expander's relay pulse
        // sits at 0021 of its own.
        EXPECT_EQ((Bytes{0x00, 0x00}), readEeprom(line, 0x01, 0x0010, 2));
        EXPECT_EQ((Bytes{5}), readEeprom(line, 0x21, 0x0010, 1));
        EXPECT_EQ((Bytes{5}), readEeprom(line, 0x10, 0x0021, 1));
        EXPECT_EQ((Bytes{0x12, 0x34}), readEeprom(line, 0x01, 0x0100, 2)) << "the installer code";
    }
    EXPECT_TRUE(simulator.stop()) << simulator.lastError();
}

// Replies that tell their place only by their order, sent last first, are
// a panel no program can read: the simulator says so as it starts, on its
// error output, and serves all the same.
TEST(SimCommand, SaysAtStartWhenItsSwitchesMakeAPanelNoProgramCanRead)
{
    const std::string warning = "Warning: --repeat-offset with --reverse-replies";
    struct Case {
        std::vector<std::string> switches;
        bool warns;
    } cases[] = {
        {{"--repeat-offset", "--reverse-replies", "3"}, true},
        {{"--reverse-replies", "1", "--repeat-offset"}, true},
        {{"--repeat-offset"}, false},
        {{"--reverse-replies", "3"}, false},
        {{"--repeat-offset", "--first-reply-twice", "3"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches[0] + (c.switches.size() > 1 ? " " + c.switches[1] : std::string()));
        // The shell puts the error output where the port is read from.
        std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" 2>&1", KESTRIN_PANELSIM_COMMAND,
                                         "--model", Models + "KX100-2.xml", "--tcp", "127.0.0.1:0"};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        CSimProcess simulator;
        ASSERT_TRUE(simulator.start("/bin/sh", args)) << simulator.lastError();
        EXPECT_EQ(simulator.printed().find(warning) != std::string::npos, c.warns) << simulator.printed();
        EXPECT_TRUE(simulator.stop()) << simulator.lastError();
    }
}

#endif
