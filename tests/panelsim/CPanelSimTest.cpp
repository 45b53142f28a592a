// The simulated panel on its own: frames in, frames out, at given times.

#include "link/CFrameAssembler.h"
#include "link/Frame.h"
#include "link/ProtocolCodes.h"
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/SimModel.h"
#include "tests/panelsim/SimRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

class PanelSimTest : public ::testing::Test {
protected:
    // Sends bytes at time now and returns every frame the panel has due by
    // then (or by until).
    std::vector<Bytes> exchange(const Bytes& bytes, int64_t until = -1)
    {
        panel.input(bytes.data(), static_cast<int>(bytes.size()), now);
        return collect(until < 0 ? now : until);
    }
    std::vector<Bytes> collect(int64_t until)
    {
        std::vector<Bytes> frames;
        unsigned char buffer[64];
        int n;
        while ((n = panel.output(buffer, sizeof buffer, until)) > 0)
            for (int i = 0; i < n; ++i)
                if (assembler.push(buffer[i]))
                    frames.emplace_back(assembler.frame(), assembler.frame() + assembler.length());
        return frames;
    }
    static Bytes data(const Bytes& f) { return Bytes(f.begin() + 4, f.end() - 2); }

    CPanelSim panel;
    CFrameAssembler assembler;
    int64_t now = 1000;
};

}  // namespace

TEST_F(PanelSimTest, AcknowledgesFromTheAddressAskedOnEveryConnectionAddress)
{
    panel.setBusAddress(0x01);
    for (unsigned char to : {0x00, 0x12, 0x15, 0x01}) {
        auto out = exchange(request(to, CommandCode::Ping, {}));
        ASSERT_EQ(1u, out.size()) << int(to);
        EXPECT_EQ(FrameStart::Ack, out[0][0]);
        EXPECT_EQ(0x13, out[0][1] & 0x7F);
        EXPECT_EQ(to, out[0][2]);
        EXPECT_TRUE(Frame::crcMatches(out[0].data(), 5));
    }
    // Another station's frame is none of its business.
    EXPECT_TRUE(exchange(request(0x05, CommandCode::Ping, {})).empty());
}

TEST_F(PanelSimTest, BadCrcIsAnsweredWithNak)
{
    Bytes ping = request(0x15, CommandCode::Ping, {});
    ping.back() ^= 0x01;
    auto out = exchange(ping);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(FrameStart::Nak, out[0][0]);
    ASSERT_EQ(1u, panel.received().size());
    EXPECT_FALSE(panel.received()[0].crcGood);
}

TEST_F(PanelSimTest, ReadIsAnsweredInChunksOfEightEchoingTheAddress)
{
    Bytes stored;
    for (int i = 0; i < 20; ++i)
        stored.push_back(static_cast<unsigned char>(i + 1));
    panel.writeEeprom(0x0123 + 2, stored);
    auto out = exchange(request(0x15, CommandCode::Read, {0x41, 0x23, 0xFF, 20, 2}, false));
    ASSERT_EQ(3u, out.size());  // ceil(20 / 8), no ACK: the data answers
    Bytes collected;
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(CommandCode::DataEeprom, out[i][3]);
        Bytes d = data(out[i]);
        ASSERT_EQ(11u, d.size());
        EXPECT_EQ(0x01, d[0] & 0x1F);
        EXPECT_EQ(0x23, d[1]);
        collected.insert(collected.end(), d.begin() + 3, d.end());
    }
    EXPECT_EQ(0x80 | 0x01, out[2][0 + 4]);  // last chunk: 4 bytes
    collected.resize(20);
    EXPECT_EQ(stored, collected);
    // The panel's own sequence bit alternates over its data frames.
    EXPECT_NE(out[0][1] & 0x80, out[1][1] & 0x80);
}

// A late answer to a read of the same address four bytes further comes after
// the first reply of a read of several replies, with that read's offset
// byte, whichever way the panel numbers its own replies.
TEST_F(PanelSimTest, AStrayReplyAnswersAReadFourBytesFurther)
{
    Bytes stored;
    for (int i = 0; i < 24; ++i)
        stored.push_back(static_cast<unsigned char>(i + 1));
    panel.writeEeprom(0x0123, stored);
    for (bool repeatOffset : {false, true}) {
        SCOPED_TRACE(repeatOffset);
        panel.faults().repeatOffset = repeatOffset;
        panel.faults().strayOffsetReply = 1;
        auto out = exchange(request(0x15, CommandCode::Read, {0x41, 0x23, 0xFF, 16, 2}, false));
        ASSERT_EQ(3u, out.size());
        EXPECT_EQ(0, panel.faults().strayOffsetReply);
        const Bytes stray = data(out[1]);
        EXPECT_EQ(0x23, stray[1]);
        EXPECT_EQ(6, stray[2]);
        EXPECT_EQ(Bytes(stored.begin() + 6, stored.begin() + 14), Bytes(stray.begin() + 3, stray.end()));
        EXPECT_EQ(repeatOffset ? 2 : 10, data(out[2])[2]);
        // A read of one reply has none.
        panel.faults().strayOffsetReply = 1;
        EXPECT_EQ(1u, exchange(request(0x15, CommandCode::Read, {0x41, 0x23, 0xFF, 8, 2}, false)).size());
        panel.faults().strayOffsetReply = 0;
    }
}

TEST_F(PanelSimTest, WritesAreStoredAndTheClockFollowsItsRamBlock)
{
    auto out = exchange(request(0x15, CommandCode::DataEeprom, {0x41, 0x38, 0x00, 9, 8, 7, 0, 0, 0, 0, 0}));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(FrameStart::Ack, out[0][0]);
    EXPECT_EQ((Bytes{9, 8}), panel.readEeprom(0x0138, 2));

    exchange(request(0x15, CommandCode::DataRam, {0xC0, 0x03, 0x00, 14, 3, 27, 12, 12, 26, 0, 0}));
    EXPECT_EQ((Bytes{14, 3, 27, 12, 12, 26}), panel.clock());
    out = exchange(request(0x15, CommandCode::Read, {0xC0, 0x03, 0xFF, 6, 0}, false));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ((Bytes{14, 3, 27, 12, 12, 26}), Bytes(out[0].begin() + 7, out[0].begin() + 13));
}

TEST_F(PanelSimTest, TheClockRunsOnFromTheTimeItWasSet)
{
    struct Case {
        Bytes set;
        int64_t elapsedMs;
        Bytes reads;
    } cases[] = {
        {{23, 59, 58, 31, 12, 26}, 1999, {23, 59, 59, 31, 12, 26}},
        {{23, 59, 58, 31, 12, 26}, 2000, {0, 0, 0, 1, 1, 27}},
        {{10, 0, 0, 15, 6, 26}, (3 * 86400 + 3661) * 1000LL, {11, 1, 1, 18, 6, 26}},
        {{23, 59, 59, 28, 2, 28}, 1000, {0, 0, 0, 29, 2, 28}},
        {{23, 59, 59, 28, 2, 27}, 1000, {0, 0, 0, 1, 3, 27}},
        {{23, 59, 59, 30, 4, 26}, 1000, {0, 0, 0, 1, 5, 26}},
        {{23, 59, 59, 31, 12, 99}, 1000, {0, 0, 0, 1, 1, 0}},
        // A date nobody set stays as it is; the time of day runs.
        {{23, 59, 30, 0, 0, 0}, 60000, {0, 0, 30, 0, 0, 0}},
    };
    const Bytes readClock = request(0x15, CommandCode::Read, {0xC0, 0x03, 0xFF, 6, 0}, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.set) + " + " + std::to_string(c.elapsedMs) + " ms");
        Bytes write = {0xC0, 0x03, 0x00};
        write.insert(write.end(), c.set.begin(), c.set.end());
        write.insert(write.end(), {0, 0});
        exchange(request(0x15, CommandCode::DataRam, write));
        auto out = exchange(readClock);
        ASSERT_EQ(1u, out.size());
        EXPECT_EQ(c.set, Bytes(out[0].begin() + 7, out[0].begin() + 13)) << "as set";
        now += c.elapsedMs;
        out = exchange(readClock);
        ASSERT_EQ(1u, out.size());
        EXPECT_EQ(c.reads, Bytes(out[0].begin() + 7, out[0].begin() + 13));
        EXPECT_EQ(c.reads, panel.clock());
    }
}

TEST_F(PanelSimTest, AClockNeverSetRunsFromTheFirstTimeThePanelIsTold)
{
    const Bytes readClock = request(0x15, CommandCode::Read, {0xC0, 0x03, 0xFF, 6, 0}, false);
    auto out = exchange(readClock);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0}), Bytes(out[0].begin() + 7, out[0].begin() + 13));
    now += 61000;
    out = exchange(readClock);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ((Bytes{0, 1, 1, 0, 0, 0}), Bytes(out[0].begin() + 7, out[0].begin() + 13));
    // Set from the test's side at the latest time the panel was told.
    panel.setClock({8, 0, 0, 1, 2, 26});
    now += 5000;
    out = exchange(readClock);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ((Bytes{8, 0, 5, 1, 2, 26}), Bytes(out[0].begin() + 7, out[0].begin() + 13));
}

TEST_F(PanelSimTest, LiveValuesAreServedAtTheirRamAddresses)
{
    panel.setOutputs({1, 0, 1});
    panel.setRelays({0, 1});
    panel.setAnalog({0x40, 0x80});
    panel.setWireless({0x01, 0, 0, 0});
    panel.setEventRing(false, 0x0800, 8, 300);
    for (int i = 0; i < 258; ++i)
        panel.addEvent({1, 2, 3});
    struct Case { Bytes read; Bytes expected; };
    const Case cases[] = {
        {{0xC0, 0x06, 0xFF, 3, 0}, {1, 0, 1}},
        {{0xC0, 0x32, 0xFF, 2, 0}, {0, 1}},
        {{0xC0, 0x10, 0xFF, 2, 0}, {0x40, 0x80}},
        {{0xC0, 0x16, 0xFF, 4, 0}, {0x01, 0, 0, 0}},
        // Event pointer 258 of a ring above 256: low byte, then low and high.
        {{0xC0, 0x02, 0xFF, 3, 19}, {0x02, 0x02, 0x01}},
    };
    for (const Case& c : cases) {
        auto out = exchange(request(0x15, CommandCode::Read, c.read, false));
        ASSERT_EQ(1u, out.size());
        Bytes d = data(out[0]);
        EXPECT_EQ(c.expected, Bytes(d.begin() + 3, d.begin() + 3 + c.expected.size()));
    }
}

TEST_F(PanelSimTest, EventRingWrapsAndHoldsItsRecords)
{
    panel.setEventRing(false, 0x0800, 4, 3);
    EXPECT_EQ((Bytes{0xFF, 0xFF, 0xFF, 0xFF}), panel.readEeprom(0x0800, 4));
    panel.addEvent({1, 1, 1, 1});
    panel.addEvent({2, 2, 2, 2});
    panel.addEvent({3, 3, 3, 3});
    panel.addEvent({4, 4, 4, 4});
    EXPECT_EQ(1, panel.eventPointer());
    EXPECT_EQ((Bytes{4, 4, 4, 4, 2, 2, 2, 2}), panel.readEeprom(0x0800, 8));

    panel.setEventRing(true, 0x0040, 16, 4);
    panel.addEvent({7});
    auto out = exchange(request(0x15, CommandCode::ReadFlash, {0x40, 0x00, 1, 0}));
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(FrameStart::Ack, out[0][0]);
    EXPECT_EQ(7, out[1][6]);
}

TEST_F(PanelSimTest, FlashIsWrittenReadAndErased)
{
    Bytes block(16);
    for (int i = 0; i < 16; ++i)
        block[i] = static_cast<unsigned char>(0xA0 + i);
    Bytes write = {0x02, 0x01};
    write.insert(write.end(), block.begin(), block.end());
    exchange(request(0x15, CommandCode::FlashData, write));
    EXPECT_EQ(block, panel.readFlash(0x0102 * 16, 16));

    auto out = exchange(request(0x15, CommandCode::ReadFlash, {0x02, 0x01, 2, 0}));
    ASSERT_EQ(3u, out.size());
    EXPECT_EQ(CommandCode::FlashData, out[1][3]);
    EXPECT_EQ((Bytes{0x02, 0x01}), Bytes(out[1].begin() + 4, out[1].begin() + 6));
    EXPECT_EQ(block, Bytes(out[1].begin() + 6, out[1].begin() + 22));
    EXPECT_EQ((Bytes{0x03, 0x01}), Bytes(out[2].begin() + 4, out[2].begin() + 6));

    // Block 0x0102 lies in sector 16 (4096 bytes each).
    exchange(request(0x15, CommandCode::EraseFlashAddress, {0x00, 0x01}));
    EXPECT_EQ(Bytes(16, 0xFF), panel.readFlash(0x0102 * 16, 16));
    panel.writeFlash(3 * 4096, {1, 2});
    exchange(request(0x15, CommandCode::EraseFlashPage, {3, 0}));
    EXPECT_EQ((Bytes{0xFF, 0xFF}), panel.readFlash(3 * 4096, 2));
}

TEST_F(PanelSimTest, LoginChecksTheInstallerCode)
{
    panel.setInstallerCode("4D21");
    auto out = exchange(request(0x12, CommandCode::Login, {0, 0x12, 0x34, 0}, false));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(CommandCode::LoginReply, out[0][3]);
    EXPECT_EQ(0, out[0][4]);
    EXPECT_FALSE(panel.isLoggedIn());

    out = exchange(request(0x12, CommandCode::Login, {1, 0x4D, 0x21, 0}, false));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(1, out[0][4]);
    EXPECT_TRUE(panel.isLoggedIn());
    EXPECT_TRUE(panel.callbackRequested());

    // The end of the session is a broadcast: carried out, not answered.
    EXPECT_TRUE(exchange(request(0x40, CommandCode::Control, {ControlCode::EndSession}, false)).empty());
    EXPECT_FALSE(panel.isLoggedIn());
    EXPECT_EQ(1, panel.controlCount(ControlCode::EndSession));
}

TEST_F(PanelSimTest, ALoginIsCheckedAgainstTheInstallerCodeWhereTheModelKeepsIt)
{
    std::string error;
    ASSERT_TRUE(SimModel::load(panel, std::string(KESTRIN_DATA) + "/models/KX100-2.xml", 0, error)) << error;
    auto login = [&](unsigned char high, unsigned char low) {
        auto out = exchange(request(0x15, CommandCode::Login, {0, high, low, 0}, false));
        return out.size() == 1 && out[0][3] == CommandCode::LoginReply && out[0][4] == 1;
    };
    EXPECT_TRUE(login(0x12, 0x34)) << "the model's code";
    // The program sends a new code to the code's place.
    exchange(request(0x15, CommandCode::DataEeprom, {0x41, 0x00, 0x00, 0x56, 0x78, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(login(0x12, 0x34));
    EXPECT_TRUE(login(0x56, 0x78));
    // A code given to the panel is written there, as a sent one is.
    panel.setInstallerCode("9abc");
    EXPECT_EQ((Bytes{0x9A, 0xBC}), panel.readEeprom(0x0100, 2));
    EXPECT_FALSE(login(0x56, 0x78));
    EXPECT_TRUE(login(0x9A, 0xBC));
    // The factory programming brings the model's code back.
    exchange(request(0x15, CommandCode::Control, {ControlCode::RecoverFactoryDefaults}));
    EXPECT_TRUE(login(0x12, 0x34));
}

TEST_F(PanelSimTest, ResolvesKeypadAddressesAndRefusesUnknownOnes)
{
    panel.setDescriptor(0x0012, 0x03, 0x45);
    auto out = exchange(request(0x15, CommandCode::ResolveAddress, {0x10, 0x12}));
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(FrameStart::Ack, out[0][0]);
    EXPECT_EQ((Bytes{0x03, 0x45}), data(out[1]));
    out = exchange(request(0x15, CommandCode::ResolveAddress, {0x00, 0x99}));
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ((Bytes{0x78, 0x00}), data(out[1]));
}

TEST_F(PanelSimTest, FactoryCommandsMoveTheProgramming)
{
    panel.writeEeprom(0x0100, {0x11});
    exchange(request(0x15, CommandCode::Control, {ControlCode::StoreFactoryDefaults}));
    panel.writeEeprom(0x0100, {0x22});
    exchange(request(0x15, CommandCode::Control, {ControlCode::RecoverFactoryDefaults}));
    EXPECT_EQ((Bytes{0x11}), panel.readEeprom(0x0100, 1));
    panel.writeEeprom(0x0100, {0x33});
    exchange(request(0x15, CommandCode::Control, {ControlCode::DeepFactoryReset}));
    EXPECT_EQ((Bytes{0x11}), panel.readEeprom(0x0100, 1));
    exchange(request(0x15, CommandCode::Control, {ControlCode::Apply}));
    EXPECT_EQ(1, panel.controlCount(ControlCode::Apply));
}

TEST_F(PanelSimTest, RemoteCommandsChangeTheState)
{
    panel.setStatusBlock({0x01, 0, 0, 0, 0, 0, 0, 0x80, 0, 0});
    struct Case { Bytes command; int byte; unsigned char value; };
    const Case cases[] = {
        {{RemoteCode::Arm, 0x05, 0, 0, 0}, 6, 0x05},
        {{RemoteCode::Disarm, 0x01, 0, 0, 0}, 6, 0x04},
        {{RemoteCode::ZoneBypass, RemoteCode::ZonesLow, 0x03, 0, 0}, 4, 0x03},
        {{RemoteCode::ZoneBypass, RemoteCode::ZonesLow, 0x01, 0, 0}, 4, 0x02},
        {{RemoteCode::ZoneBypass, RemoteCode::ZonesHigh, 0x80, 0, 0}, 5, 0x80},
    };
    for (const Case& c : cases) {
        auto out = exchange(request(0x15, CommandCode::RemoteCommand, c.command));
        ASSERT_EQ(1u, out.size());
        EXPECT_EQ(FrameStart::Ack, out[0][0]);
        EXPECT_EQ(c.value, panel.statusBlock()[c.byte]);
    }
    exchange(request(0x15, CommandCode::RemoteCommand, {RemoteCode::OutputEnable, 2, 0, 0, 0}));
    exchange(request(0x15, CommandCode::RemoteCommand, {RemoteCode::RelayEnable, 1, 0, 0, 0}));
    auto out = exchange(request(0x15, CommandCode::Read, {0xC0, 0x06, 0xFF, 3, 0}, false));
    EXPECT_EQ((Bytes{0, 0, 1}), Bytes(out[0].begin() + 7, out[0].begin() + 10));

    out = exchange(request(0x15, CommandCode::RemoteCommand, {RemoteCode::StateRequest, 0, 0, 0, 0}, false));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(CommandCode::StateReply, out[0][3]);
    EXPECT_EQ(panel.statusBlock(), data(out[0]));
}

TEST_F(PanelSimTest, LocalBusAnswersArmWithTheState)
{
    auto out = exchange(request(0x01, CommandCode::RemoteCommand, {0x82, 0x01, 0, 0, 0}, false));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(CommandCode::StateReply, out[0][3]);
    EXPECT_EQ(0x01, data(out[0])[6]);
}

TEST_F(PanelSimTest, RepeatOfAFrameCarriedOutIsOnlyAcknowledgedAgain)
{
    Bytes apply = request(0x15, CommandCode::Control, {ControlCode::Apply});
    exchange(apply);
    Bytes again = apply;
    again[0] = FrameStart::Repeat;
    Frame::sealCrc(again.data(), static_cast<int>(again.size()));
    auto out = exchange(again);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(FrameStart::Ack, out[0][0]);
    EXPECT_EQ(1, panel.controlCount(ControlCode::Apply));
}

// A panel that holds the sequence bit takes a frame carrying the bit of the
// last frame it carried out for a repeat, fresh or not: acknowledged, not
// carried out; a read the same as that frame is answered again. Its answers
// carry the bit of the request.
TEST_F(PanelSimTest, HoldingTheSequenceBitAFrameWithTheLastBitIsARepeat)
{
    panel.faults().holdSequence = true;
    constexpr unsigned char Bit = StationAddress::SequenceBit;
    auto write = [](unsigned char to, unsigned char value) {
        return request(to, CommandCode::DataEeprom, {0x20, 0x00, 0, value, 0, 0, 0, 0, 0, 0, 0});
    };
    auto out = exchange(write(0x15, 1));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(0x13, out[0][1]);
    EXPECT_EQ(Bytes{1}, panel.readEeprom(0x0000, 1));
    out = exchange(write(0x15, 2));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(FrameStart::Ack, out[0][0]);
    EXPECT_EQ(Bytes{1}, panel.readEeprom(0x0000, 1));
    exchange(write(0x15 | Bit, 3));
    EXPECT_EQ(Bytes{3}, panel.readEeprom(0x0000, 1));

    Bytes read = readEepromRequest(0x15, 0x0000, 1, false);
    out = exchange(read);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(0x13, out[0][1]) << "the data carries the request's bit";
    EXPECT_EQ(1u, exchange(read).size()) << "the same read is answered again";

    // A new session starts the sequence afresh.
    exchange(request(0x40, CommandCode::Control, {ControlCode::EndSession}, false));
    exchange(write(0x15, 4));
    EXPECT_EQ(Bytes{4}, panel.readEeprom(0x0000, 1));
}

// Reads answered by their data alone are acknowledged too when asked: ahead
// of their data or after it, at once or apart.
TEST_F(PanelSimTest, ReadsAreAcknowledgedAheadOfTheirDataOrAfterIt)
{
    using ReadAck = CPanelSim::Faults::ReadAck;
    Bytes read = readEepromRequest(0x15, 0x0000, 1, false);
    panel.faults().readAck = ReadAck::First;
    auto out = exchange(read);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(FrameStart::Ack, out[0][0]);
    EXPECT_EQ(CommandCode::DataEeprom, out[1][3]);

    panel.faults().readAck = ReadAck::AfterData;
    out = exchange(request(0x15, CommandCode::Login, {0, 0x12, 0x34, 0}, false));
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(CommandCode::LoginReply, out[0][3]);
    EXPECT_EQ(FrameStart::Ack, out[1][0]);

    panel.faults().ackGapMs = 150;
    out = exchange(request(0x15, CommandCode::RemoteCommand, {RemoteCode::StateRequest, 0, 0, 0, 0}, false));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(CommandCode::StateReply, out[0][3]);
    EXPECT_TRUE(collect(now + 149).empty());
    out = collect(now + 150);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(FrameStart::Ack, out[0][0]);

    // A request with source flag: its ACK, then its data after the gap.
    out = exchange(request(0x15, CommandCode::ResolveAddress, {0x00, 0x04}));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(FrameStart::Ack, out[0][0]);
    out = collect(now + 150);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(CommandCode::AddressReply, out[0][3]);
}

TEST_F(PanelSimTest, FaultsSpoilTheFramesToCome)
{
    std::vector<Bytes> out;
    auto ping = request(0x15, CommandCode::Ping, {});
    auto read = request(0x15, CommandCode::Read, {0xC0, 0x40, 0xFF, 1, 0}, false);

    panel.faults().silence = 1;
    EXPECT_TRUE(exchange(ping).empty());
    EXPECT_EQ(1u, exchange(ping).size());

    panel.faults().nak = 1;
    out = exchange(ping);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(FrameStart::Nak, out[0][0]);

    panel.faults().drop = 1;
    EXPECT_TRUE(exchange(read).empty());

    panel.faults().wrongEcho = 1;
    out = exchange(read);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(0x41, out[0][5]);

    panel.faults().repeat = 1;
    out = exchange(read);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(FrameStart::Repeat, out[1][0]);
    EXPECT_TRUE(std::equal(out[0].begin() + 1, out[0].end() - 2, out[1].begin() + 1));

    panel.faults().foreignSource = 1;
    EXPECT_EQ(CPanelSim::ForeignAddress, exchange(ping)[0][2]);
    panel.faults().foreignDestination = 1;
    EXPECT_EQ(CPanelSim::ForeignAddress, exchange(ping)[0][1] & 0x7F);

    panel.faults().badCrc = 1;
    out = exchange(ping);
    EXPECT_FALSE(Frame::crcMatches(out[0].data(), 5));

    panel.faults().delayMs = 300;
    EXPECT_TRUE(exchange(ping).empty());
    EXPECT_EQ(1u, collect(now + 300).size());
    panel.faults().delayMs = 0;

    panel.faults().closed = true;
    unsigned char buffer[8];
    EXPECT_EQ(-1, panel.output(buffer, 8, now));
    panel.resetLine();
    EXPECT_EQ(0, panel.output(buffer, 8, now));
}

TEST_F(PanelSimTest, AnyOneDataReplyCanGoMissingOrComeWithoutData)
{
    panel.writeEeprom(0x0200, Bytes(24, 0x5A));
    Bytes read = request(0x15, CommandCode::Read, {0x42, 0x00, 0xFF, 24, 0}, false);

    // The second of three chunks never comes; the third still does.
    panel.faults().drop = 1;
    panel.faults().dropAfter = 1;
    auto out = exchange(read);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(0, data(out[0])[2]);
    EXPECT_EQ(16, data(out[1])[2]);
    EXPECT_EQ(0, panel.faults().drop);

    // A state request taken but answered with nothing: ACK, then NAK in
    // place of the state reply.
    panel.faults().emptyReply = 1;
    out = exchange(request(0x15, CommandCode::RemoteCommand, {RemoteCode::StateRequest, 0, 0, 0, 0}, false));
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(FrameStart::Ack, out[0][0]);
    EXPECT_EQ(FrameStart::Nak, out[1][0]);
    EXPECT_EQ(0x15, out[1][2]);
    // A request acknowledged anyway gets its ACK once.
    panel.faults().emptyReply = 1;
    out = exchange(request(0x15, CommandCode::ResolveAddress, {0x00, 0x01}));
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(FrameStart::Ack, out[0][0]);
    EXPECT_EQ(FrameStart::Nak, out[1][0]);
    // Then replies are whole again.
    out = exchange(request(0x15, CommandCode::RemoteCommand, {RemoteCode::StateRequest, 0, 0, 0, 0}, false));
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(CommandCode::StateReply, out[0][3]);
}

TEST_F(PanelSimTest, LateDuplicateComesAgainAfreshAfterLaterAnswers)
{
    panel.writeRam(0x0040, {0x11});
    Bytes read = request(0x15, CommandCode::Read, {0xC0, 0x40, 0xFF, 1, 0}, false);
    panel.faults().lateDuplicate = 1;
    panel.faults().lateDuplicateMs = 2100;
    auto first = exchange(read);
    ASSERT_EQ(1u, first.size());
    EXPECT_EQ(0, panel.faults().lateDuplicate);

    // An answer to a later request does not wait behind the copy.
    now += 1000;
    auto ping = exchange(request(0x15, CommandCode::Ping, {}));
    ASSERT_EQ(1u, ping.size());
    EXPECT_EQ(FrameStart::Ack, ping[0][0]);
    EXPECT_TRUE(collect(now + 1099).empty());

    auto late = collect(now + 1100);
    ASSERT_EQ(1u, late.size());
    EXPECT_EQ(FrameStart::Fresh, late[0][0]);
    EXPECT_EQ(data(first[0]), data(late[0]));
    EXPECT_NE(first[0][1] & StationAddress::SequenceBit, late[0][1] & StationAddress::SequenceBit);
    EXPECT_TRUE(Frame::crcMatches(late[0].data(), static_cast<int>(late[0].size())));
}

// Late copies and late ACKs, each where a program that takes what comes
// first would take it for the answer to another frame.
TEST_F(PanelSimTest, CopiesAndLateAcksComeWhereTheyMisleadAProgram)
{
    panel.writeEeprom(0x0200, Bytes(24, 0x5A));
    Bytes read = request(0x15, CommandCode::Read, {0x42, 0x00, 0xFF, 24, 0}, false);
    Bytes write = request(0x15, CommandCode::DataEeprom, {0x02, 0x00, 0, 1, 2, 3, 4, 5, 6, 7, 8});

    // A read of three replies leaves its first behind, ahead of the next
    // read's answer.
    panel.faults().firstReplyCopy = 1;
    auto first = exchange(read);
    ASSERT_EQ(3u, first.size());
    EXPECT_EQ(0, panel.faults().firstReplyCopy);
    auto next = exchange(read);
    ASSERT_EQ(4u, next.size());
    EXPECT_EQ(FrameStart::Fresh, next[0][0]);
    EXPECT_EQ(data(first[0]), data(next[0]));
    EXPECT_EQ(0, data(next[1])[2]);
    EXPECT_EQ(3u, exchange(read).size()) << "one copy only";

    // A write is answered with a copy of the last data reply, then its ACK.
    panel.faults().replyBeforeAck = 1;
    auto out = exchange(write);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(FrameStart::Fresh, out[0][0]);
    EXPECT_EQ(CommandCode::DataEeprom, out[0][3]);
    EXPECT_EQ(FrameStart::Ack, out[1][0]);

    // A busy panel answers a write and its repeat when it is free.
    panel.faults().busy = 1;
    panel.faults().busyMs = 2050;
    EXPECT_TRUE(exchange(write).empty());
    now += 2020;
    Bytes again = write;
    again[0] = FrameStart::Repeat;
    Frame::sealCrc(again.data(), static_cast<int>(again.size()));
    EXPECT_TRUE(exchange(again).empty());
    out = collect(now + 30);
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(FrameStart::Ack, out[0][0]);
    EXPECT_EQ(FrameStart::Ack, out[1][0]);
    EXPECT_EQ(0, panel.faults().busy);
    now += 30;

    // The data reply acknowledged last comes again, afresh, pauseCopyMs after
    // the ACK, also when the fault is set after it.
    out = exchange(request(0x15, CommandCode::Read, {0x42, 0x00, 0xFF, 1, 0}, false));
    ASSERT_EQ(1u, out.size());
    EXPECT_TRUE(exchange(sealedFrame({FrameStart::Ack, 0x15, 0x13})).empty());
    panel.faults().pauseCopy = 1;
    panel.faults().pauseCopyMs = 500;
    EXPECT_TRUE(collect(now + 499).empty());
    auto copy = collect(now + 500);
    ASSERT_EQ(1u, copy.size());
    EXPECT_EQ(FrameStart::Fresh, copy[0][0]);
    EXPECT_EQ(data(out[0]), data(copy[0]));
    EXPECT_EQ(0, panel.faults().pauseCopy);

    // Silence that begins after some frames were answered.
    auto ping = request(0x15, CommandCode::Ping, {});
    panel.faults().silenceAfter = 1;
    panel.faults().silence = 1;
    EXPECT_EQ(1u, exchange(ping).size());
    EXPECT_TRUE(exchange(ping).empty());
    EXPECT_EQ(1u, exchange(ping).size());
}

// A panel slower than the program's acknowledgement wait answers the read and
// the program's repeat of it, one reply after the other, and what it is asked
// meanwhile waits its turn; its memory may move between the two answers.
TEST_F(PanelSimTest, ALateAnswerIsGivenToTheRequestAndItsRepeatReplyByReply)
{
    Bytes stored;
    for (int i = 0; i < 20; ++i)
        stored.push_back(static_cast<unsigned char>(2 * i));
    panel.writeEeprom(0x0300, stored);
    const Bytes read = request(0x15, CommandCode::Read, {0x43, 0x00, 0xFF, 20, 0}, false);
    panel.faults().lateAnswer = 1;
    panel.faults().lateAnswerMs = 2100;
    panel.faults().lateReplyGapMs = 100;
    panel.faults().changeBeforeRepeat = 1;
    const int64_t asked = now;

    EXPECT_TRUE(exchange(read).empty());
    now += 2020;
    EXPECT_TRUE(exchange(repeatOf(read)).empty());
    EXPECT_EQ(0, panel.faults().lateAnswer);
    EXPECT_EQ(0, panel.faults().changeBeforeRepeat);
    // The next request, made before the answers leave.
    now += 10;
    EXPECT_TRUE(exchange(request(0x15, CommandCode::Ping, {})).empty());

    std::vector<Bytes> replies;
    std::vector<int64_t> times;
    for (int64_t t = now; t <= asked + 4000; ++t) {
        for (Bytes& frame : collect(t)) {
            replies.push_back(frame);
            times.push_back(t - asked);
        }
    }
    ASSERT_EQ(7u, replies.size()) << "three replies to the read, three to its repeat, the ping's ACK";
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(2100 + 100 * i, times[i]) << i;
        EXPECT_EQ(FrameStart::Fresh, replies[i][0]);
        EXPECT_EQ(8 * (i % 3), data(replies[i])[2]);
    }
    EXPECT_EQ(FrameStart::Ack, replies[6][0]);
    EXPECT_GE(times[6], times[5]);
    // The repeat is answered from memory that moved.
    for (int i = 0; i < 3; ++i) {
        const Bytes first = data(replies[i]);
        const Bytes second = data(replies[i + 3]);
        // The last reply's padding is no memory read.
        const size_t end = 3 + std::min<size_t>(8, stored.size() - 8 * i);
        for (size_t k = 3; k < end; ++k)
            EXPECT_EQ(first[k] ^ 1, second[k]) << i << " " << k;
    }
    EXPECT_EQ(stored[0] ^ 1, panel.readEeprom(0x0300, 1)[0]);

    // Once both have left, the panel is quick again.
    now = asked + 4000;
    EXPECT_EQ(3u, exchange(read).size());
}

TEST_F(PanelSimTest, PersistentWrongEchoKeepsComingUntilTheNextRequest)
{
    Bytes read = request(0x15, CommandCode::Read, {0xC0, 0x40, 0xFF, 1, 0}, false);
    panel.faults().persistentWrongEcho = true;
    panel.faults().wrongEchoResendMs = 400;
    auto out = exchange(read);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(0x41, data(out[0])[1]);
    for (int k = 1; k <= 3; ++k) {
        auto again = collect(now + 400 * k);
        ASSERT_EQ(1u, again.size()) << k;
        EXPECT_EQ(FrameStart::Fresh, again[0][0]);
        EXPECT_EQ(0x41, data(again[0])[1]);
    }
    // The next request is answered, wrongly again, and the copies of the
    // first answer stop.
    now += 1300;
    out = exchange(read);
    ASSERT_EQ(1u, out.size());
    panel.faults().persistentWrongEcho = false;
    EXPECT_EQ(1u, collect(now + 400).size());
    now += 500;
    EXPECT_EQ(1u, exchange(read).size());
    EXPECT_TRUE(collect(now + 10000).empty());
}

TEST_F(PanelSimTest, AFloodFillsEveryReadWithBytesThatOpenNoFrame)
{
    panel.faults().flood = true;
    unsigned char buffer[300];
    ASSERT_EQ(300, panel.output(buffer, sizeof buffer, now));
    for (unsigned char b : buffer)
        EXPECT_FALSE(Frame::isDataStart(b) || Frame::isAckOrNak(b));
}

TEST_F(PanelSimTest, TruncatedReplyIsCutShort)
{
    panel.faults().truncate = 1;
    panel.faults().truncateTo = 7;
    Bytes read = request(0x15, CommandCode::Read, {0xC0, 0x40, 0xFF, 1, 0}, false);
    panel.input(read.data(), static_cast<int>(read.size()), now);
    unsigned char buffer[64];
    EXPECT_EQ(7, panel.output(buffer, sizeof buffer, now));
}

TEST_F(PanelSimTest, LoadsTheProgrammingAndAddressesOfAModel)
{
    std::string error;
    ASSERT_TRUE(SimModel::load(panel, std::string(KESTRIN_DATA) + "/models/KX100-2.xml", 0, error)) << error;
    // Installer code 1234 as nibbles at its EEPROM address, resolvable from
    // its keypad address 0001 as a nibble4 code.
    EXPECT_EQ((Bytes{0x12, 0x34}), panel.readEeprom(0x0100, 2));
    auto out = exchange(request(0x01, CommandCode::ResolveAddress, {0x00, 0x01}));
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ((Bytes{0x18 | 0x01, 0x00}), data(out[1]));
    EXPECT_FALSE(SimModel::load(panel, "/nonexistent/model-1.xml", 0, error));
}
