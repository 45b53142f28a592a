// The demo panel as `make run` starts it (scripts/run.sh, with SIM_PORT and
// SIM_ARGS as a user sets them), asked over TCP as the program asks it.

#include "link/CFrameAssembler.h"
#include "link/Frame.h"
#include "link/ProtocolCodes.h"
#include "platform/TcpSocket.h"
#include "tests/panelsim/DemoScript.h"
#include "tests/panelsim/SimRequests.h"
#include "tools/panelsim/SimFaultSwitches.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#ifdef KESTRIN_PANELSIM_COMMAND

namespace {

using Bytes = std::vector<unsigned char>;

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program folder's demo with one text replaced, as the installer saved
// it: its whole text, or the empty text when it holds no such text.
std::string editDemo(const DemoScript& run, const std::string& from, const std::string& to)
{
    const std::string path = run.bin() + "/demo.qvi";
    std::string demo = readText(path);
    const size_t at = demo.find(from);
    if (at == std::string::npos)
        return std::string();
    demo.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << demo;
    return demo;
}

// One TCP connection to the panel. Each read gives up when what it asks for
// has not all come within WaitMs, however the bytes trickle in.
class PanelLine {
public:
    static constexpr int WaitMs = 5000;

    bool open(int port)
    {
        std::string error;
        return socket_.create() && socket_.connect("127.0.0.1", port, WaitMs, error);
    }
    bool send(const Bytes& frame)
    {
        const int length = static_cast<int>(frame.size());
        return socket_.send(reinterpret_cast<const char*>(frame.data()), length) == length;
    }
    // The next count bytes, fewer when they do not all come in time or the
    // panel closes the line.
    Bytes bytes(int count)
    {
        const Deadline deadline = Clock::now() + std::chrono::milliseconds(WaitMs);
        Bytes got;
        while (static_cast<int>(got.size()) < count) {
            unsigned char byte = 0;
            if (!next(deadline, byte))
                break;
            got.push_back(byte);
        }
        return got;
    }
    // The next count frames, fewer when they do not all come in time.
    std::vector<Bytes> frames(int count)
    {
        const Deadline deadline = Clock::now() + std::chrono::milliseconds(WaitMs);
        std::vector<Bytes> got;
        while (static_cast<int>(got.size()) < count) {
            unsigned char byte = 0;
            if (!next(deadline, byte))
                break;
            if (assembler_.push(byte))
                got.emplace_back(assembler_.frame(), assembler_.frame() + assembler_.length());
        }
        return got;
    }
    // A login with this code, answered by its reply alone: true when the
    // panel says yes.
    bool login(unsigned char high, unsigned char low)
    {
        if (!send(request(0x15, CommandCode::Login, {0, high, low, 0}, false)))
            return false;
        const std::vector<Bytes> reply = frames(1);
        return reply.size() == 1 && reply[0][3] == CommandCode::LoginReply && reply[0][4] == 1;
    }
    void close() { socket_.close(); }

private:
    using Clock = std::chrono::steady_clock;
    using Deadline = Clock::time_point;

    // The next byte; false once the deadline has passed or the line is
    // closed.
    bool next(Deadline deadline, unsigned char& byte)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        char got = 0;
        if (left <= 0 || socket_.waitReadable(static_cast<int>(left)) != 1 || socket_.receive(&got, 1) != 1)
            return false;
        byte = static_cast<unsigned char>(got);
        return true;
    }

    TcpSocket socket_;
    CFrameAssembler assembler_;
};

Bytes eepromWrite(int address, Bytes values)
{
    Bytes parameters = {static_cast<unsigned char>((values.size() % 8) << 5 | (address >> 8)),
                        static_cast<unsigned char>(address & 0xFF), 0};
    values.resize(8, 0);
    parameters.insert(parameters.end(), values.begin(), values.end());
    return request(0x15, CommandCode::DataEeprom, parameters);
}

// Up to eight bytes of the panel's EEPROM as it answers a read; empty
// when no reply comes in time.
Bytes readEeprom(PanelLine& line, int address, int count)
{
    if (!line.send(readEepromRequest(0x15, address, count, false)))
        return {};
    const std::vector<Bytes> reply = line.frames(1);
    if (reply.size() != 1 || reply[0].size() < static_cast<size_t>(7 + count))
        return {};
    return Bytes(reply[0].begin() + 7, reply[0].begin() + 7 + count);
}

class DemoPanel : public ::testing::Test {
protected:
    // The script started afresh with these switches, and a line open to
    // its panel.
    void serve(const std::string& simArgs)
    {
        line.reset();
        script = std::make_unique<DemoScript>();
        ASSERT_TRUE(script->start("0", simArgs)) << script->lastError();
        line = std::make_unique<PanelLine>();
        ASSERT_TRUE(line->open(script->port()));
    }

    std::unique_ptr<DemoScript> script;
    std::unique_ptr<PanelLine> line;
};

}  // namespace

TEST_F(DemoPanel, LogsInWithTheInstallerCodeItHoldsUntilAnotherIsSent)
{
    struct Case {
        const char* simArgs;
        unsigned char high, low;  // the code it starts with
    } cases[] = {{"", 0x12, 0x34}, {"--installer-code 4321", 0x43, 0x21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.simArgs);
        ASSERT_NO_FATAL_FAILURE(serve(c.simArgs));
        EXPECT_FALSE(line->login(0x56, 0x78));
        EXPECT_TRUE(line->login(c.high, c.low));
        // The program sends a new installer code where the model keeps it.
        ASSERT_TRUE(line->send(eepromWrite(0x0100, {0x56, 0x78})));
        const std::vector<Bytes> ack = line->frames(1);
        ASSERT_EQ(ack.size(), 1u);
        EXPECT_EQ(ack[0][0], FrameStart::Ack);
        EXPECT_FALSE(line->login(c.high, c.low));
        EXPECT_TRUE(line->login(0x56, 0x78));
        line->close();

        // A new connection, as the program's reconnect makes.
        PanelLine again;
        ASSERT_TRUE(again.open(script->port()));
        EXPECT_TRUE(again.login(0x56, 0x78));
        EXPECT_FALSE(again.login(c.high, c.low));
        again.close();
        EXPECT_TRUE(script->stop()) << script->lastError();
    }
}

TEST_F(DemoPanel, StartsWithTheInstallerCodeTheDemoHoldsUnlessToldAnother)
{
    struct Case {
        const char* simArgs;
        unsigned char high, low;
    } cases[] = {{"", 0x56, 0x78}, {"--installer-code 4321", 0x43, 0x21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.simArgs);
        DemoScript run;
        // The demo as the installer saved it after sending a new code.
        ASSERT_FALSE(editDemo(run, "<codi id=\"000\">\n\t\t\t<val>1234</val>",
                              "<codi id=\"000\">\n\t\t\t<val>5678</val>")
                         .empty());

        ASSERT_TRUE(run.start("0", c.simArgs)) << run.lastError();
        PanelLine panel;
        ASSERT_TRUE(panel.open(run.port()));
        EXPECT_FALSE(panel.login(0x12, 0x34));
        EXPECT_TRUE(panel.login(c.high, c.low));
        panel.close();
        EXPECT_TRUE(run.stop()) << run.lastError();
    }
}

namespace {

// Where the demo model keeps the first zone's name.
const int ZoneName = 0x0200;
const Bytes Hall = {'H', 'a', 'l', 'l'};

// One run of the script in which the program sends these writes: the zone
// name the panel held before them in shipped.
void sendInOneRun(DemoScript& run, const std::vector<Bytes>& writes, Bytes& shipped)
{
    ASSERT_TRUE(run.start("0")) << run.lastError();
    {
        PanelLine panel;
        ASSERT_TRUE(panel.open(run.port()));
        shipped = readEeprom(panel, ZoneName, 4);
        ASSERT_EQ(shipped.size(), 4u) << "waited for the zone name";
        for (const Bytes& write : writes) {
            ASSERT_TRUE(panel.send(write));
            ASSERT_EQ(panel.frames(1).size(), 1u) << "waited for the write's ACK";
        }
    }
    ASSERT_TRUE(run.stop()) << run.lastError();
}

}  // namespace

TEST_F(DemoPanel, KeepsItsMemoryFromOneRunToTheNextUntilItsFileIsDeleted)
{
    DemoScript run;
    Bytes shipped;
    // A zone name and a new installer code, as the program sends them.
    ASSERT_NO_FATAL_FAILURE(
        sendInOneRun(run, {eepromWrite(ZoneName, Hall), eepromWrite(0x0100, {0x56, 0x78})}, shipped));
    ASSERT_NE(shipped, Hall);

    // The demo still holds code 1234: the panel asks for the one it was sent.
    ASSERT_TRUE(run.start("0")) << run.lastError();
    {
        PanelLine panel;
        ASSERT_TRUE(panel.open(run.port()));
        EXPECT_EQ(readEeprom(panel, ZoneName, 4), Hall);
        EXPECT_FALSE(panel.login(0x12, 0x34));
        EXPECT_TRUE(panel.login(0x56, 0x78));
    }
    ASSERT_TRUE(run.stop()) << run.lastError();

    // Afresh: the model's defaults, and the demo's code.
    ASSERT_TRUE(std::filesystem::remove(run.bin() + "/demo-panel.memory"));
    ASSERT_TRUE(run.start("0")) << run.lastError();
    PanelLine panel;
    ASSERT_TRUE(panel.open(run.port()));
    EXPECT_EQ(readEeprom(panel, ZoneName, 4), shipped);
    EXPECT_TRUE(panel.login(0x12, 0x34));
}

TEST_F(DemoPanel, SetsADamagedMemoryAsideAndStartsFromTheModelsDefaults)
{
    DemoScript run;
    Bytes shipped;
    ASSERT_NO_FATAL_FAILURE(sendInOneRun(run, {eepromWrite(ZoneName, Hall)}, shipped));

    // One byte changed, as a disk or an editor might.
    const std::string path = run.bin() + "/demo-panel.memory";
    std::string memory = readText(path);
    ASSERT_GT(memory.size(), 100u);
    memory[memory.size() / 2] ^= 0x01;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << memory;

    ASSERT_TRUE(run.start("0")) << run.lastError();
    PanelLine panel;
    ASSERT_TRUE(panel.open(run.port()));
    EXPECT_EQ(readEeprom(panel, ZoneName, 4), shipped);
    EXPECT_EQ(readText(path + ".bad"), memory) << "the damaged file is kept for a look";
}

TEST_F(DemoPanel, RefusesAnInstallerCodeThatIsNoCode)
{
    DemoScript run;
    EXPECT_FALSE(run.start("0", "--installer-code 12G4"));
}

// The panel warnings the state page lists come from the main panel's state
// reply: the switch sets them in its warnings byte; anything but bit
// numbers 0 to 7 is refused.
TEST_F(DemoPanel, ReportsThePanelWarningsItsSwitchRaises)
{
    const Bytes stateRequest = request(0x15, CommandCode::RemoteCommand, {RemoteCode::StateRequest, 0, 0, 0, 0},
                                       false);
    struct Case {
        const char* simArgs;
        unsigned char warnings;
    } cases[] = {{"", 0x00}, {"--warnings 3,7", 0x88}, {"--warnings 0,1,2,3,4,5,6,7", 0xFF}, {"--warnings 2", 0x04}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.simArgs);
        ASSERT_NO_FATAL_FAILURE(serve(c.simArgs));
        ASSERT_TRUE(line->send(stateRequest));
        const std::vector<Bytes> reply = line->frames(1);
        ASSERT_EQ(reply.size(), 1u);
        ASSERT_EQ(reply[0][3], CommandCode::StateReply);
        ASSERT_GE(reply[0].size(), 4u + 10u);
        EXPECT_EQ(reply[0][4 + 7], c.warnings);
        EXPECT_EQ(reply[0][4 + 6], 0) << "no area armed by it";
        line.reset();
        EXPECT_TRUE(script->stop()) << script->lastError();
    }
    for (const char* simArgs : {"--warnings 8", "--warnings 3,,7", "--warnings low", "--warnings 3,"}) {
        SCOPED_TRACE(simArgs);
        DemoScript run;
        EXPECT_FALSE(run.start("0", simArgs));
    }
}

TEST_F(DemoPanel, ItsClockRunsOnFromTheTimeItWasSet)
{
    ASSERT_NO_FATAL_FAILURE(serve(""));
    // The clock as the program sets it at connect: two seconds to the new year.
    const Bytes set = {23, 59, 58, 31, 12, 26};
    Bytes block = set;
    block.resize(8, 0);
    Bytes parameters = {0xC0, 0x03, 0x00};
    parameters.insert(parameters.end(), block.begin(), block.end());
    ASSERT_TRUE(line->send(request(0x15, CommandCode::DataRam, parameters)));
    ASSERT_EQ(line->frames(1).size(), 1u);

    // Read until it has moved on (a panel whose clock stood still never
    // would); every reading lies between the set time and the new year.
    const Bytes newYear = {0, 0, 0, 1, 1, 27};
    auto seconds = [](const Bytes& clock) { return clock[0] * 3600 + clock[1] * 60 + clock[2]; };
    Bytes reading = set;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (reading != newYear && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(line->send(request(0x15, CommandCode::Read, {0xC0, 0x03, 0xFF, 6, 0}, false)));
        const std::vector<Bytes> reply = line->frames(1);
        ASSERT_EQ(reply.size(), 1u);
        reading = Bytes(reply[0].begin() + 7, reply[0].begin() + 13);
        if (reading != newYear) {
            EXPECT_EQ(Bytes(reading.begin() + 3, reading.end()), (Bytes{31, 12, 26}));
            EXPECT_GE(seconds(reading), seconds(set));
        }
    }
    EXPECT_EQ(reading, newYear);
}

TEST_F(DemoPanel, MeetsEveryLineFaultItsSwitchesAskFor)
{
    const Bytes ping = request(0x15, CommandCode::Ping, {});
    const Bytes read = readEepromRequest(0x15, 0x0100, 2, false);
    const Bytes readAcked = readEepromRequest(0x15, 0x0100, 2, true);
    const Bytes code = {0x12, 0x34};
    auto isAck = [](const Bytes& f) { return f[0] == FrameStart::Ack && Frame::crcMatches(f.data(), 5); };
    auto isCode = [&](const Bytes& f, unsigned char start) {
        return f[0] == start && f.size() == 17 && Bytes(f.begin() + 7, f.begin() + 9) == code;
    };
    // What a reply carries, whatever its start and sequence bit.
    auto body = [](const Bytes& f) { return Bytes(f.begin() + 3, f.end() - 2); };
    const Bytes blockRead = request(0x15, CommandCode::Read, {0x41, 0x00, 0xFF, 24, 0}, false);
    const Bytes write = eepromWrite(0x0100, code);
    const Bytes ack = sealedFrame({FrameStart::Ack, 0x15, 0x13});
    using Frames = std::vector<Bytes>;
    struct Case {
        const char* simArgs;
        std::vector<Bytes> requests;
        int frames;
        std::function<void(const Frames&)> check;
    } cases[] = {
        {"--nak 1", {ping, ping}, 2,
         [&](const Frames& f) {
             EXPECT_EQ(f[0][0], FrameStart::Nak);
             EXPECT_TRUE(isAck(f[1]));
         }},
        // The ping goes unanswered: the read's reply is the first frame.
        {"--silence 1", {ping, read}, 1, [&](const Frames& f) { EXPECT_TRUE(isCode(f[0], FrameStart::Fresh)); }},
        {"--silence-after 1 --silence 1", {ping, ping, read}, 2,
         [&](const Frames& f) {
             EXPECT_TRUE(isAck(f[0]));
             EXPECT_TRUE(isCode(f[1], FrameStart::Fresh)) << "the second ping goes unanswered";
         }},
        {"--drop 1", {readAcked, ping}, 2,
         [&](const Frames& f) {
             EXPECT_TRUE(isAck(f[0]));
             EXPECT_TRUE(isAck(f[1])) << "no data reply between the acknowledgements";
         }},
        {"--drop-after 1 --drop 1", {read, readAcked, ping}, 3,
         [&](const Frames& f) {
             EXPECT_TRUE(isCode(f[0], FrameStart::Fresh));
             EXPECT_TRUE(isAck(f[1]));
             EXPECT_TRUE(isAck(f[2]));
         }},
        {"--empty-reply 1", {read}, 2,
         [&](const Frames& f) {
             EXPECT_TRUE(isAck(f[0]));
             EXPECT_EQ(f[1][0], FrameStart::Nak);
         }},
        {"--bad-crc 1", {ping, ping}, 2,
         [&](const Frames& f) {
             EXPECT_FALSE(Frame::crcMatches(f[0].data(), 5));
             EXPECT_TRUE(isAck(f[1]));
         }},
        {"--foreign-source 1", {ping, ping}, 2,
         [&](const Frames& f) {
             EXPECT_EQ(f[0][2], CPanelSim::ForeignAddress);
             EXPECT_EQ(f[1][2], 0x15);
         }},
        {"--foreign-destination 1", {ping, ping}, 2,
         [&](const Frames& f) {
             EXPECT_EQ(f[0][1] & StationAddress::Mask, CPanelSim::ForeignAddress);
             EXPECT_EQ(f[1][1] & StationAddress::Mask, 0x13);
         }},
        {"--repeat 1", {read}, 2,
         [&](const Frames& f) {
             EXPECT_TRUE(isCode(f[0], FrameStart::Fresh));
             EXPECT_TRUE(isCode(f[1], FrameStart::Repeat));
         }},
        {"--wrong-echo 1", {read, read}, 2,
         [&](const Frames& f) {
             EXPECT_EQ(f[0][5], 0x01) << "the address after the one asked";
             EXPECT_EQ(f[1][5], 0x00);
         }},
        // Copies keep coming with nothing asked.
        {"--persistent-wrong-echo --wrong-echo-resend 10", {read}, 3,
         [&](const Frames& f) {
             for (const Bytes& frame : f) {
                 EXPECT_EQ(frame[5], 0x01);
                 EXPECT_EQ(frame[0], FrameStart::Fresh);
             }
             EXPECT_NE(f[1][1] & StationAddress::SequenceBit, f[2][1] & StationAddress::SequenceBit);
         }},
        // Three replies of 24 bytes, each with the request's offset 0.
        {"--repeat-offset", {blockRead}, 3,
         [&](const Frames& f) {
             for (const Bytes& frame : f)
                 EXPECT_EQ(frame[6], 0x00);
         }},
        {"--reverse-replies 1", {blockRead}, 3,
         [&](const Frames& f) {
             EXPECT_EQ(f[0][6], 16);
             EXPECT_EQ(f[1][6], 8);
             EXPECT_EQ(f[2][6], 0);
         }},
        {"--first-reply-twice 1", {blockRead}, 4,
         [&](const Frames& f) {
             EXPECT_EQ(body(f[0]), body(f[1]));
             EXPECT_EQ(f[1][0], FrameStart::Fresh);
             EXPECT_EQ(f[2][6], 8);
             EXPECT_EQ(f[3][6], 16);
         }},
        // The read and its repeat, both answered, the memory moved between.
        {"--late-answer 1 --late-answer-ms 300 --late-reply-gap-ms 20 --change-before-repeat 1",
         {blockRead, repeatOf(blockRead)}, 6,
         [&](const Frames& f) {
             for (int i = 0; i < 3; ++i) {
                 EXPECT_EQ(f[i][6], 8 * i);
                 EXPECT_EQ(f[i + 3][6], 8 * i);
                 EXPECT_EQ(f[i][7] ^ 1, f[i + 3][7]);
             }
         }},
        {"--late-duplicate 1 --late-duplicate-ms 10", {read}, 2,
         [&](const Frames& f) {
             EXPECT_TRUE(isCode(f[0], FrameStart::Fresh));
             EXPECT_TRUE(isCode(f[1], FrameStart::Fresh)) << "sent afresh";
             EXPECT_NE(f[0][1] & StationAddress::SequenceBit, f[1][1] & StationAddress::SequenceBit);
         }},
        // A copy of the read's reply comes while the write waits for its ACK.
        {"--reply-before-ack 1", {read, write}, 3,
         [&](const Frames& f) {
             EXPECT_TRUE(isCode(f[0], FrameStart::Fresh));
             EXPECT_TRUE(isCode(f[1], FrameStart::Fresh));
             EXPECT_TRUE(isAck(f[2]));
         }},
        // The first of three replies comes again ahead of the next read's.
        {"--first-reply-copy 1", {blockRead, read}, 5,
         [&](const Frames& f) {
             EXPECT_EQ(f[3][0], FrameStart::Fresh);
             EXPECT_EQ(body(f[3]), body(f[0]));
             EXPECT_TRUE(isCode(f[4], FrameStart::Fresh));
         }},
        // The reply acknowledged last comes again, nothing asked.
        {"--pause-copy 1 --pause-copy-ms 10", {read, ack}, 2,
         [&](const Frames& f) {
             EXPECT_TRUE(isCode(f[0], FrameStart::Fresh));
             EXPECT_TRUE(isCode(f[1], FrameStart::Fresh));
         }},
        // The second read carries the first one's sequence bit: a repeat to
        // this panel, only acknowledged.
        {"--hold-sequence", {read, readEepromRequest(0x15, 0x0102, 2, false)}, 2,
         [&](const Frames& f) {
             EXPECT_TRUE(isCode(f[0], FrameStart::Fresh));
             EXPECT_TRUE(isAck(f[1]));
         }},
        {"--ack-reads", {read}, 2,
         [&](const Frames& f) {
             EXPECT_TRUE(isAck(f[0]));
             EXPECT_TRUE(isCode(f[1], FrameStart::Fresh));
         }},
        {"--ack-reads-after", {read}, 2,
         [&](const Frames& f) {
             EXPECT_TRUE(isCode(f[0], FrameStart::Fresh));
             EXPECT_TRUE(isAck(f[1]));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.simArgs);
        ASSERT_NO_FATAL_FAILURE(serve(c.simArgs));
        for (const Bytes& frame : c.requests)
            ASSERT_TRUE(line->send(frame));
        const Frames got = line->frames(c.frames);
        ASSERT_EQ(static_cast<int>(got.size()), c.frames);
        c.check(got);
        line->close();
        EXPECT_TRUE(script->stop()) << script->lastError();
    }
}

TEST_F(DemoPanel, MeetsTheFaultsSeenInRawBytes)
{
    const Bytes ping = request(0x15, CommandCode::Ping, {});
    {
        SCOPED_TRACE("--truncate 1 --truncate-to 7");
        ASSERT_NO_FATAL_FAILURE(serve("--truncate 1 --truncate-to 7"));
        ASSERT_TRUE(line->send(readEepromRequest(0x15, 0x0100, 2, false)));
        ASSERT_TRUE(line->send(ping));
        const Bytes got = line->bytes(12);
        ASSERT_EQ(got.size(), 12u);
        EXPECT_EQ(got[0], FrameStart::Fresh);
        EXPECT_EQ(got[7], FrameStart::Ack) << "the ping's ACK follows seven bytes of the reply";
    }
    {
        SCOPED_TRACE("--flood");
        ASSERT_NO_FATAL_FAILURE(serve("--flood"));
        const Bytes got = line->bytes(600);
        ASSERT_EQ(got.size(), 600u) << "bytes without end, nothing asked";
        EXPECT_EQ(got, Bytes(600, 0xAA));
    }
    {
        SCOPED_TRACE("--close-at-request 2");
        ASSERT_NO_FATAL_FAILURE(serve("--close-at-request 2"));
        ASSERT_TRUE(line->send(ping));
        ASSERT_TRUE(line->send(readEepromRequest(0x15, 0x0100, 2, true)));
        const Bytes got = line->bytes(100);
        ASSERT_EQ(got.size(), 10u) << "two ACKs, then the line closes before the read's reply";
        EXPECT_EQ(got[0], FrameStart::Ack);
        EXPECT_EQ(got[5], FrameStart::Ack);
    }
    {
        SCOPED_TRACE("--busy 1 --busy-ms 300");
        ASSERT_NO_FATAL_FAILURE(serve("--busy 1 --busy-ms 300"));
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(line->send(ping));
        ASSERT_EQ(line->frames(1).size(), 1u);
        // The panel counts whole milliseconds from the request's arrival, so
        // the bound leaves it a margin; a panel that is not busy answers at
        // once.
        EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(250))
            << "a busy panel answers when it is free";
    }
    {
        SCOPED_TRACE("--ack-reads --ack-gap-ms 300");
        ASSERT_NO_FATAL_FAILURE(serve("--ack-reads --ack-gap-ms 300"));
        ASSERT_TRUE(line->send(readEepromRequest(0x15, 0x0100, 2, false)));
        const std::vector<Bytes> ack = line->frames(1);
        const auto acknowledged = std::chrono::steady_clock::now();
        ASSERT_EQ(ack.size(), 1u);
        EXPECT_EQ(ack[0][0], FrameStart::Ack);
        ASSERT_EQ(line->frames(1).size(), 1u);
        EXPECT_GE(std::chrono::steady_clock::now() - acknowledged, std::chrono::milliseconds(250))
            << "the data leaves its gap after the ACK";
    }
    {
        SCOPED_TRACE("--delay 300");
        ASSERT_NO_FATAL_FAILURE(serve("--delay 300"));
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(line->send(ping));
        ASSERT_EQ(line->frames(1).size(), 1u);
        EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(250))
            << "no answer leaves before its delay";
    }
}

TEST_F(DemoPanel, RefusesAFaultSwitchWithoutAWholeNumber)
{
    for (const char* simArgs : {"--nak x", "--delay -5", "--silence"}) {
        SCOPED_TRACE(simArgs);
        DemoScript run;
        EXPECT_FALSE(run.start("0", simArgs));
    }
}

TEST_F(DemoPanel, ReadmeListsEveryFaultSwitch)
{
    const std::string readme = readText(std::string(KESTRIN_DATA) + "/../tools/panelsim/README.md");
    for (const SimFaultSwitches::Switch& entry : SimFaultSwitches::table())
        EXPECT_NE(readme.find(std::string("`") + entry.name), std::string::npos) << entry.name;
}

TEST_F(DemoPanel, TheDemoFollowsThePortThePanelServesAndKeepsTheInstallersEdits)
{
    DemoScript run;
    // The installer's own edits in the program folder's demo.
    const std::string demo =
        editDemo(run, "<nomclient>Kestrin demo</nomclient>", "<nomclient>My own client</nomclient>");
    ASSERT_FALSE(demo.empty());

    ASSERT_TRUE(run.start("0")) << run.lastError();
    const std::string port = std::to_string(run.port());
    std::string expected = demo;
    expected.replace(expected.find("<ipport>10001</ipport>"), 22, "<ipport>" + port + "</ipport>");
    EXPECT_EQ(readText(run.bin() + "/demo.qvi"), expected);
    EXPECT_EQ(run.programArguments(), std::filesystem::canonical(run.bin()).string() + "/demo.qvi\n");
    EXPECT_TRUE(run.stop()) << run.lastError();

    // A demo pointed at another panel is left as it is.
    const std::string elsewhere = editDemo(run, "<ipdest>127.0.0.1</ipdest>", "<ipdest>10.1.2.3</ipdest>");
    ASSERT_FALSE(elsewhere.empty());
    ASSERT_TRUE(run.start("0")) << run.lastError();
    EXPECT_EQ(readText(run.bin() + "/demo.qvi"), elsewhere);
    EXPECT_TRUE(run.stop()) << run.lastError();
}

TEST_F(DemoPanel, APortInUseEndsTheScriptWithoutStartingTheProgram)
{
    DemoScript first;
    ASSERT_TRUE(first.start("0")) << first.lastError();
    DemoScript second;
    EXPECT_FALSE(second.start(std::to_string(first.port())));
    EXPECT_FALSE(std::filesystem::exists(second.bin() + "/kestrin.args"));
}

#endif
