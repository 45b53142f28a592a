// The protocol engine against the panel simulator in virtual time, and
// against a scripted line for the rules that need exact byte timing.

#include "link/CLink.h"
#include "link/CLog.h"
#include "link/CProtocol.h"
#include "link/Frame.h"
#include "link/ProtocolCodes.h"
#include "platform/IByteStream.h"
#include "platform/IEventPump.h"
#include "platform/ILogSink.h"
#include "platform/IProgress.h"
#include "platform/ITimer.h"
#include "platform/VirtualClock.h"
#include "tests/link/SealedFrame.h"
#include "tests/link/TextPane.h"
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/CSimStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

class RecordingTimer : public ITimer {
public:
    bool start(int milliseconds) override
    {
        interval_ = milliseconds;
        running_ = true;
        return true;
    }
    void stop() override { running_ = false; }
    int interval() const override { return interval_; }
    bool isRunning() const override { return running_; }

private:
    int interval_ = 0;
    bool running_ = false;
};

// The application's event loop: while a wait yields, the 20 ms link timer
// runs its tick, which polls the engine.
class TickingPump : public IEventPump {
public:
    void yield() override
    {
        ++yields;
        if (protocol)
            protocol->poll(20);
    }
    CProtocol* protocol = nullptr;
    int yields = 0;
};

class CancelledProgress : public IProgress {
public:
    bool update(int, const std::string&) override { return false; }
};

// A line whose incoming bytes the test writes itself.
class ScriptedLine : public IByteStream {
public:
    int write(const unsigned char* data, int count) override
    {
        writes.emplace_back(data, data + count);
        if (answerReads && count > 6 && Frame::isDataStart(data[0]) && data[3] == CommandCode::Read) {
            // One frame of RAM data echoing the address read, from the station asked.
            push(sealedFrame({FrameStart::Fresh, data[2], data[1], CommandCode::DataRam,
                              static_cast<unsigned char>(((data[7] % 8) << 5) | (data[4] & 0x1F)), data[5], 0, 0, 0, 0, 0, 0, 0, 0, 0}));
            return count;
        }
        if (count > 0 && Frame::isDataStart(data[0])) {
            push(replyOnWrite);
            replyOnWrite.clear();
            closed = closed || closeOnWrite;
        }
        return count;
    }
    int read(unsigned char* data, int max) override
    {
        if (closed)
            return -1;
        int n = 0;
        while (n < max && !incoming.empty()) {
            data[n++] = incoming.front();
            incoming.pop_front();
        }
        return n;
    }
    void push(const Bytes& bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }

    std::vector<Bytes> writes;
    std::deque<unsigned char> incoming;
    // The panel's answer, on the line once the next data frame has been
    // written (not an ACK or NAK).
    Bytes replyOnWrite;
    // Reads are answered at once with one frame of data, and leave the
    // reply for the next frame that is no read.
    bool answerReads = false;
    // The line is lost once the next data frame has been written.
    bool closeOnWrite = false;
    bool closed = false;
};

class ProtocolTest : public ::testing::Test {
protected:
    void connect(IByteStream& line, int type = ConnectionType::TCPIP)
    {
        log.setTextCtrl(&pane);
        log.setClock(&clock);
        link.setClock(&clock);
        link.setLog(&log);
        link.setTestStream(&line);
        link.setType(type);
        if (type == ConnectionType::Local) {
            link.setBaudRate(9600);
            link.setDataBits(8);
            link.setStopBits(0);
            link.setParity(0);
            link.setComPort(1);
        } else {
            link.setHost("127.0.0.1");
            link.setTcpPort(10001);
        }
        ASSERT_TRUE(link.connect());
        protocol.setLink(&link);
        protocol.setLog(&log);
        protocol.setClock(&clock);
        protocol.setTimers(&linkTimer, &pollTimer);
        protocol.start();
        start = clock.now();
    }
    void connectToPanel(int type = ConnectionType::TCPIP) { connect(stream, type); }

    int64_t elapsed() const { return clock.now() - start; }

    std::vector<Bytes> pingsReceived() const { return panel.receivedCommands(CommandCode::Ping); }
    // ACKs or NAKs the engine wrote to the panel.
    int answersSent(unsigned char start) const
    {
        int n = 0;
        for (const auto& r : panel.received())
            n += r.bytes[0] == start ? 1 : 0;
        return n;
    }

    VirtualClock clock;
    CPanelSim panel;
    CSimStream stream{panel, clock};
    TextPane pane;
    CLog log;
    CLink link;
    RecordingTimer linkTimer;
    RecordingTimer pollTimer;
    CProtocol protocol;
    int64_t start = 0;
};

}  // namespace

// ------------------------------------------------------- against the panel

TEST_F(ProtocolTest, AcknowledgedFrameSucceedsAtTheFirstTransmission)
{
    connectToPanel();
    EXPECT_TRUE(linkTimer.isRunning());
    EXPECT_EQ(20, linkTimer.interval());
    EXPECT_EQ(20000, pollTimer.interval());

    ASSERT_TRUE(protocol.ping("15"));
    EXPECT_EQ(1u, pingsReceived().size());
    EXPECT_EQ(0, protocol.getQueueSize());
    EXPECT_EQ(1, protocol.getSequenceBit());
    EXPECT_EQ(1, pane.count(">16, 15, 93, 01, "));
    EXPECT_EQ(1, pane.count("<06, 13, 15, "));

    // The next frame carries the new sequence bit.
    ASSERT_TRUE(protocol.ping("15"));
    EXPECT_EQ(0x95, pingsReceived()[1][1]);
}

TEST_F(ProtocolTest, NakIsAnsweredWithARepeat)
{
    connectToPanel();
    panel.faults().nak = 1;
    ASSERT_TRUE(protocol.ping("15"));
    auto pings = pingsReceived();
    ASSERT_EQ(2u, pings.size());
    EXPECT_EQ(FrameStart::Fresh, pings[0][0]);
    EXPECT_EQ(FrameStart::Repeat, pings[1][0]);
    EXPECT_EQ(0, protocol.getQueueSize());
}

TEST_F(ProtocolTest, FourUnansweredTransmissionsEndWithNoResponse)
{
    connectToPanel();
    panel.faults().silence = 10;
    EXPECT_FALSE(protocol.ping("15"));
    EXPECT_EQ("No response", protocol.getLastError());
    auto pings = pingsReceived();
    ASSERT_EQ(4u, pings.size());
    EXPECT_EQ(FrameStart::Fresh, pings[0][0]);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(FrameStart::Repeat, pings[i][0]);
        EXPECT_TRUE(Frame::crcMatches(pings[i].data(), static_cast<int>(pings[i].size())));
    }
    // Each wait: 2000 ms / 20 ms = 100 slices, plus the one that is not looked at.
    EXPECT_EQ(4 * 101 * 20, elapsed());
}

TEST_F(ProtocolTest, BroadcastsGoOutFourTimesWithoutAcknowledgement)
{
    connectToPanel();
    ASSERT_TRUE(protocol.buildApply("15", true));
    EXPECT_TRUE(protocol.send());
    auto controls = panel.receivedCommands(CommandCode::Control);
    ASSERT_EQ(4u, controls.size());
    for (const Bytes& frame : controls)
        EXPECT_EQ(0x40, frame[1]);
    EXPECT_EQ(4 * 500, elapsed());

    // A request for one station never goes out as a broadcast: a
    // destination with bit 6 set names no station and nothing is sent.
    for (const char* destination : {"40", "41"}) {
        EXPECT_FALSE(protocol.buildPhoneTest(destination)) << destination;
        EXPECT_FALSE(protocol.send()) << destination;
    }
    EXPECT_TRUE(panel.receivedCommands(CommandCode::PhoneTest).empty());
}

TEST_F(ProtocolTest, ReadIsAcknowledgedByItsDataAndRepliesArriveInOrder)
{
    connectToPanel();
    Bytes stored = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    panel.writeEeprom(0x0100, stored);
    std::string address = "0100";
    ASSERT_TRUE(protocol.buildRead("15", address, false, 12));
    ASSERT_TRUE(protocol.send());
    EXPECT_EQ(1u, panel.receivedCommands(CommandCode::Read).size());

    Bytes collected;
    for (int chunk = 0; chunk < 2; ++chunk) {
        ASSERT_TRUE(protocol.waitReply(CommandCode::DataEeprom, CommandCode::DataRam, CommandCode::FlashData));
        int count = -1;
        const unsigned char* data = protocol.getReplyData(count);
        ASSERT_EQ(11, count);
        EXPECT_EQ(0x01, data[0] & 0x1F);  // the address echoed
        EXPECT_EQ(0x00, data[1]);
        collected.insert(collected.end(), data + 3, data + 11);
    }
    collected.resize(12);
    EXPECT_EQ(stored, collected);
    // The engine acknowledged both data frames of the panel.
    EXPECT_EQ(2, answersSent(FrameStart::Ack));
}

TEST_F(ProtocolTest, DelayedAcknowledgementIsWaitedForThenRepeatedFor)
{
    connectToPanel();
    panel.faults().delayMs = 1500;
    ASSERT_TRUE(protocol.ping("15"));
    EXPECT_EQ(1u, pingsReceived().size());

    // Later than the ACK wait: the repeat goes out, and the late ACK counts.
    panel.faults().delayMs = 2500;
    ASSERT_TRUE(protocol.ping("15"));
    EXPECT_EQ(3u, pingsReceived().size());
}

TEST_F(ProtocolTest, FrameForAnotherStationIsLoggedAndDropped)
{
    connectToPanel();
    panel.faults().foreignDestination = 1;
    ASSERT_TRUE(protocol.ping("15"));
    EXPECT_EQ(2u, pingsReceived().size());
    EXPECT_EQ(1, pane.count("?06, 25, 15, "));
}

TEST_F(ProtocolTest, AcknowledgementFromAnotherStationDoesNotCount)
{
    connectToPanel();
    panel.faults().foreignSource = 1;
    ASSERT_TRUE(protocol.ping("15"));
    EXPECT_EQ(2u, pingsReceived().size());
}

TEST_F(ProtocolTest, BadCrcIsAnsweredWithNakAndTheRepeatIsTaken)
{
    connectToPanel();
    panel.writeRam(0x0040, {0x5A});
    panel.faults().badCrc = 1;
    std::string address = "0040";
    ASSERT_TRUE(protocol.buildRead("15", address, true, 1));
    ASSERT_TRUE(protocol.send());
    ASSERT_TRUE(protocol.waitReply(CommandCode::DataRam));
    int count = 0;
    EXPECT_EQ(0x5A, protocol.getReplyData(count)[3]);
    EXPECT_EQ(1, pane.count("c16, "));
    EXPECT_EQ(1, answersSent(FrameStart::Nak));
}

TEST_F(ProtocolTest, TruncatedReplyIsDroppedAndTheRequestRepeated)
{
    connectToPanel();
    panel.faults().truncate = 1;
    std::string address = "0040";
    ASSERT_TRUE(protocol.buildRead("15", address, true, 1));
    ASSERT_TRUE(protocol.send());
    EXPECT_EQ(2u, panel.receivedCommands(CommandCode::Read).size());
    EXPECT_TRUE(protocol.waitReply(CommandCode::DataRam));
}

TEST_F(ProtocolTest, RepeatedDataFrameIsAcknowledgedButQueuedOnce)
{
    connectToPanel();
    panel.faults().repeat = 1;
    std::string address = "0040";
    ASSERT_TRUE(protocol.buildRead("15", address, true, 1));
    ASSERT_TRUE(protocol.send());
    ASSERT_TRUE(protocol.waitReply(CommandCode::DataRam));
    EXPECT_EQ(2, answersSent(FrameStart::Ack));
    EXPECT_EQ(2, pane.count("B1, "));  // both logged as received
    // A second copy would be read as the next chunk of the block.
    EXPECT_FALSE(protocol.waitReply(CommandCode::DataRam));
    EXPECT_EQ("Timeout", protocol.getLastError());
    EXPECT_TRUE(protocol.isTimedOut());
}

TEST_F(ProtocolTest, WaitReplyTimesOutAfterItsSlices)
{
    connectToPanel();
    int64_t before = clock.now();
    EXPECT_FALSE(protocol.waitReply(CommandCode::LoginReply));
    EXPECT_EQ("Timeout", protocol.getLastError());
    EXPECT_TRUE(protocol.isTimedOut());
    // 4000 ms / 20 ms = 200 slices, plus the one that is not looked at.
    EXPECT_EQ(201 * 20, clock.now() - before);
    ASSERT_TRUE(protocol.ping("15"));
    EXPECT_FALSE(protocol.isTimedOut());
}

TEST_F(ProtocolTest, LostConnectionStopsTheEngine)
{
    connectToPanel();
    panel.faults().closed = true;
    protocol.poll(20);
    EXPECT_EQ("Connection lost", protocol.getLastError());
    EXPECT_FALSE(protocol.isStarted());
    EXPECT_FALSE(linkTimer.isRunning());
    EXPECT_FALSE(pollTimer.isRunning());
    EXPECT_EQ(0, protocol.getTransmitLength());
    EXPECT_FALSE(protocol.ping("15"));
    EXPECT_EQ("Not connected", protocol.getLastError());
    EXPECT_FALSE(protocol.waitReply(CommandCode::LoginReply));
    EXPECT_EQ("Not connected", protocol.getLastError());
}

TEST_F(ProtocolTest, ConnectionLostDuringAWaitEndsTheSend)
{
    ScriptedLine line;
    connect(line);
    line.closeOnWrite = true;
    EXPECT_FALSE(protocol.ping("15"));
    EXPECT_EQ("Connection lost", protocol.getLastError());
    EXPECT_EQ(20, elapsed());
    EXPECT_EQ(1u, line.writes.size());
}

TEST_F(ProtocolTest, ConnectionLostBeforeARequestSendsNothing)
{
    connectToPanel();
    panel.faults().closed = true;
    EXPECT_FALSE(protocol.ping("15"));
    EXPECT_EQ("Connection lost", protocol.getLastError());
    EXPECT_EQ(0, elapsed());
    EXPECT_TRUE(panel.received().empty());
}

TEST_F(ProtocolTest, WhatCameBeforeARequestIsNotItsAnswer)
{
    ScriptedLine line;
    connect(line);
    // A late login reply, a refusal, is on the line when the next login
    // goes out.
    line.push(sealedFrame({0x16, 0x13, 0x15, 0x70, 0, 0, 0, 0, 0, 0, 0}));
    line.replyOnWrite = sealedFrame({0x16, 0x93, 0x15, 0x70, 1, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(protocol.buildLogin("15", "1234", false));
    ASSERT_TRUE(protocol.send());
    ASSERT_TRUE(protocol.waitReply(CommandCode::LoginReply));
    EXPECT_EQ(1, protocol.getReply()[4]);
    EXPECT_EQ(0, protocol.getQueueSize());
    // The late frame was acknowledged before the login went out, and the
    // login carries the sequence bit that followed it.
    ASSERT_EQ(3u, line.writes.size());
    EXPECT_EQ(sealedFrame({0x06, 0x15, 0x13}), line.writes[0]);
    EXPECT_EQ(CommandCode::Login, line.writes[1][3]);
    EXPECT_EQ(0x95, line.writes[1][1]);
    EXPECT_TRUE(Frame::crcMatches(line.writes[1].data(), static_cast<int>(line.writes[1].size())));
}

// A slow panel acknowledges a frame after the wait for it, and its repeat
// too. The second ACK answers no later frame: the next ping, lost on its way,
// goes again, and it carries the other sequence bit.
TEST_F(ProtocolTest, ASlowPanelsSecondAckAnswersNoLaterFrame)
{
    connectToPanel();
    panel.faults().busy = 1;
    ASSERT_TRUE(protocol.ping("15"));
    ASSERT_EQ(2u, pingsReceived().size());
    panel.faults().silence = 1;
    ASSERT_TRUE(protocol.ping("15")) << protocol.getLastError();
    auto pings = pingsReceived();
    ASSERT_EQ(4u, pings.size());
    EXPECT_NE(pings[0][1] & StationAddress::SequenceBit, pings[2][1] & StationAddress::SequenceBit);
    EXPECT_EQ(0, protocol.getQueueSize());
}

// The same slow panel, holding the sequence bit: the second ACK moves it no
// more, so the write after is no repeat to the panel and is carried out.
TEST_F(ProtocolTest, ASlowPanelsSecondAckLeavesTheNextWriteItsOwnBit)
{
    panel.faults().holdSequence = true;
    connectToPanel();
    panel.faults().busy = 1;
    const Bytes first = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes second = {9, 10, 11, 12, 13, 14, 15, 16};
    for (const Bytes* data : {&first, &second}) {
        std::string address = data == &first ? "0200" : "0208";
        ASSERT_TRUE(protocol.buildWrite("15", address, false, data->data(), 8, 0));
        ASSERT_TRUE(protocol.send()) << protocol.getLastError();
    }
    // The first write went twice: fresh, and repeated while the panel was busy.
    EXPECT_EQ(3u, panel.receivedCommands(CommandCode::DataEeprom).size());
    EXPECT_EQ(first, panel.readEeprom(0x0200, 8));
    EXPECT_EQ(second, panel.readEeprom(0x0208, 8));
}

// A copy of the last read's reply comes while a write waits for its ACK. It
// is no acknowledgement: here the write itself was lost, and goes again.
TEST_F(ProtocolTest, AWriteIsAcknowledgedOnlyByAnAck)
{
    connectToPanel();
    panel.writeEeprom(0x0100, {1, 2, 3, 4, 5, 6, 7, 8});
    std::string address = "0100";
    ASSERT_TRUE(protocol.buildRead("15", address, false, 8));
    ASSERT_TRUE(protocol.send());
    ASSERT_TRUE(protocol.waitReply(CommandCode::DataEeprom, CommandCode::DataRam, CommandCode::FlashData));

    panel.faults().replyBeforeAck = 1;
    panel.faults().silence = 1;
    const Bytes written = {11, 12, 13, 14, 15, 16, 17, 18};
    address = "0200";
    ASSERT_TRUE(protocol.buildWrite("15", address, false, written.data(), 8, 0));
    ASSERT_TRUE(protocol.send()) << protocol.getLastError();
    EXPECT_EQ(0, panel.faults().replyBeforeAck);
    EXPECT_EQ(written, panel.readEeprom(0x0200, 8));
    EXPECT_EQ(2u, panel.receivedCommands(CommandCode::DataEeprom).size());
}

// The panel's answer to the last read comes once more while the link pauses
// before the next read of the same place: it is on the line before the
// request goes out and cannot answer it.
TEST_F(ProtocolTest, AReplyArrivingInThePauseBeforeAReadIsNotItsAnswer)
{
    connectToPanel();
    auto read = [this](unsigned char value) {
        panel.writeRam(0x0040, {value});
        std::string address = "0040";
        ASSERT_TRUE(protocol.buildRead("15", address, true, 1));
        ASSERT_TRUE(protocol.send());
        ASSERT_TRUE(protocol.waitReply(CommandCode::DataRam));
        int count = 0;
        EXPECT_EQ(value, protocol.getReplyData(count)[3]);
    };
    read(0x11);
    // A copy of that reply, due 500 ms after our ACK of it: in the pause
    // before the next read request.
    panel.faults().pauseCopy = 1;
    read(0x22);
    EXPECT_EQ(0, panel.faults().pauseCopy);
    protocol.poll(0);
    EXPECT_EQ(0, protocol.getQueueSize());
}

// A panel that spots repeats by the sequence bit takes a frame with the bit
// of the last one it carried out for that frame once more: it acknowledges it
// and does nothing. Reads, and a write after them, must each carry the bit
// that follows the frames as they arrived, whether the panel answers a read
// with its data alone or acknowledges it too, ahead of its data or after it,
// in one read of the line or apart, and whether its answers carry the bit
// of the request or the bit it expects next.
struct ReadAnswer {
    const char* name;
    CPanelSim::Faults::ReadAck readAck;
    int gapMs;
};

void PrintTo(const ReadAnswer& answer, std::ostream* out)
{
    *out << answer.name;
}

class AnsweredReads : public ProtocolTest, public ::testing::WithParamInterface<std::tuple<ReadAnswer, int, bool>> {
protected:
    void SetUp() override
    {
        const auto& [answer, type, answerNextBit] = GetParam();
        panel.faults().holdSequence = true;
        panel.faults().answerNextBit = answerNextBit;
        panel.faults().readAck = answer.readAck;
        panel.faults().ackGapMs = answer.gapMs;
        connectToPanel(type);
    }
    // The byte the panel answers a one-byte read of its EEPROM with; 0x100
    // when no answer came.
    int readByte(int address)
    {
        char text[5];
        std::snprintf(text, sizeof text, "%04X", address);
        std::string place = text;
        if (!protocol.buildRead("15", place, false, 1) || !protocol.send() ||
            !protocol.waitReply(CommandCode::DataEeprom))
            return 0x100;
        int count = 0;
        return protocol.getReplyData(count)[3];
    }
};

TEST_P(AnsweredReads, EachFrameCarriesTheSequenceBitThatFollowsTheLast)
{
    panel.writeEeprom(0x0100, {0x11, 0x22});
    EXPECT_EQ(0x11, readByte(0x0100)) << protocol.getLastError();
    EXPECT_EQ(0x22, readByte(0x0101)) << protocol.getLastError();
    const Bytes written = {1, 2, 3, 4, 5, 6, 7, 8};
    std::string address = "0200";
    ASSERT_TRUE(protocol.buildWrite("15", address, false, written.data(), 8, 0));
    ASSERT_TRUE(protocol.send()) << protocol.getLastError();
    EXPECT_EQ(written, panel.readEeprom(0x0200, 8));
    EXPECT_EQ(1, readByte(0x0200)) << protocol.getLastError();
    EXPECT_EQ(0x22, readByte(0x0101)) << protocol.getLastError();
}

using ReadAck = CPanelSim::Faults::ReadAck;
INSTANTIATE_TEST_SUITE_P(
    Panels, AnsweredReads,
    ::testing::Combine(::testing::Values(ReadAnswer{"DataAlone", ReadAck::None, 0},
                                         ReadAnswer{"AckAndDataInOneRead", ReadAck::First, 0},
                                         ReadAnswer{"DataAndAckInOneRead", ReadAck::AfterData, 0},
                                         ReadAnswer{"Ack10MsBeforeData", ReadAck::First, 10},
                                         ReadAnswer{"Ack10MsAfterData", ReadAck::AfterData, 10},
                                         ReadAnswer{"Ack150MsBeforeData", ReadAck::First, 150},
                                         ReadAnswer{"Ack150MsAfterData", ReadAck::AfterData, 150}),
                       ::testing::Values(ConnectionType::TCPIP, ConnectionType::Local), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<ReadAnswer, int, bool>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == ConnectionType::Local ? "OnTheLocalBus" : "OnTcp") +
               (std::get<2>(info.param) ? "AnsweringWithTheNextBit" : "");
    });

// Requests with source flag are acknowledged ahead of their data, and both
// arrive in one read: an address lookup, a one-block flash read. The write
// after each must reach a panel that holds the sequence bit.
TEST_F(ProtocolTest, AnAckAndItsDataInOneReadLeaveTheNextWriteItsOwnBit)
{
    panel.faults().holdSequence = true;
    connectToPanel();
    panel.setDescriptor(0x0004, 0x08, 0x05);
    std::string keypad = "0004";
    std::string flash = "0010";
    const std::vector<std::function<bool()>> requests = {
        [&] {
            return protocol.buildResolveAddress("15", keypad, false) && protocol.send() &&
                   protocol.waitReply(CommandCode::AddressReply);
        },
        [&] {
            return protocol.buildReadFlash("15", flash, 1) && protocol.send() &&
                   protocol.waitReply(CommandCode::FlashData);
        }};
    unsigned char value = 0x40;
    for (const auto& request : requests) {
        ASSERT_TRUE(request()) << protocol.getLastError();
        std::string address = "0105";
        ++value;
        ASSERT_TRUE(protocol.buildWrite("15", address, false, &value, 1, 0));
        ASSERT_TRUE(protocol.send()) << protocol.getLastError();
        EXPECT_EQ(Bytes{value}, panel.readEeprom(0x0105, 1));
    }
}

// Only what the engine takes as the acknowledgement of our frame moves the
// sequence bit, and a write is acknowledged by an ACK alone. Against a panel
// that takes a frame carrying the bit of the last one it carried out for a
// repeat, a bit left behind, or moved by a frame that acknowledged nothing,
// shows as a write acknowledged and never carried out.
class HeldBitPanel : public ProtocolTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        panel.faults().holdSequence = true;
        panel.faults().answerNextBit = GetParam();
        connectToPanel();
    }
    bool write(int address, unsigned char value)
    {
        char text[5];
        std::snprintf(text, sizeof text, "%04X", address);
        std::string place = text;
        return protocol.buildWrite("15", place, false, &value, 1, 0) && protocol.send();
    }
};

TEST_P(HeldBitPanel, AnAckNamingEveryStationAcknowledgesTheWriteAndMovesTheBit)
{
    panel.faults().broadcastAck = 1;
    ASSERT_TRUE(write(0x0200, 0x41)) << protocol.getLastError();
    EXPECT_EQ(0, panel.faults().broadcastAck);
    ASSERT_TRUE(write(0x0201, 0x42)) << protocol.getLastError();
    ASSERT_TRUE(write(0x0202, 0x43)) << protocol.getLastError();
    EXPECT_EQ((Bytes{0x41, 0x42, 0x43}), panel.readEeprom(0x0200, 3));
}

TEST_P(HeldBitPanel, ALateReplyWhileAWriteWaitsMovesNothing)
{
    panel.writeEeprom(0x0100, {0x11});
    std::string address = "0100";
    ASSERT_TRUE(protocol.buildRead("15", address, false, 1));
    ASSERT_TRUE(protocol.send());
    ASSERT_TRUE(protocol.waitReply(CommandCode::DataEeprom));

    // The read's answer comes once more while a write, lost on its way,
    // waits for its ACK: the write is not acknowledged, and goes again with
    // its own bit next time.
    panel.faults().replyBeforeAck = 1;
    panel.faults().silence = CProtocol::Transmissions;
    EXPECT_FALSE(write(0x0200, 0x41));
    EXPECT_EQ("No response", protocol.getLastError());
    EXPECT_EQ(0, panel.faults().replyBeforeAck);
    EXPECT_EQ((Bytes{0x00}), panel.readEeprom(0x0200, 1));
    ASSERT_TRUE(write(0x0200, 0x41)) << protocol.getLastError();
    EXPECT_EQ((Bytes{0x41}), panel.readEeprom(0x0200, 1));
    ASSERT_TRUE(write(0x0201, 0x42)) << protocol.getLastError();
    EXPECT_EQ((Bytes{0x42}), panel.readEeprom(0x0201, 1));
}

INSTANTIATE_TEST_SUITE_P(Panels, HeldBitPanel, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "AnsweringWithTheNextBit" : "AnsweringWithTheRequestsBit");
});

TEST_F(ProtocolTest, CancelEndsTheWait)
{
    connectToPanel();
    CancelledProgress progress;
    int steps = 3;
    protocol.setProgress(&progress, &steps);
    panel.faults().silence = 10;
    EXPECT_FALSE(protocol.ping("15"));
    EXPECT_EQ("Aborted by user", protocol.getLastError());
    EXPECT_EQ(1u, pingsReceived().size());
    EXPECT_FALSE(protocol.waitReply(CommandCode::LoginReply));
    EXPECT_EQ("Aborted by user", protocol.getLastError());
}

TEST_F(ProtocolTest, LoginRefusedAndAccepted)
{
    connectToPanel();
    panel.setInstallerCode("4321");
    ASSERT_TRUE(protocol.buildLogin("15", "1234", false));
    ASSERT_TRUE(protocol.send());
    ASSERT_TRUE(protocol.waitReply(CommandCode::LoginReply));
    int count = 0;
    EXPECT_EQ(0, protocol.getReplyData(count)[0]);
    EXPECT_EQ(7, count);

    ASSERT_TRUE(protocol.buildLogin("15", "4321", false));
    ASSERT_TRUE(protocol.send());
    ASSERT_TRUE(protocol.waitReply(CommandCode::LoginReply));
    EXPECT_EQ(1, protocol.getReplyData(count)[0]);
    EXPECT_TRUE(panel.isLoggedIn());
}

TEST_F(ProtocolTest, TimerTicksInsideAWaitShareTheQueue)
{
    connectToPanel();
    TickingPump pump;
    pump.protocol = &protocol;
    protocol.setEventPump(&pump);
    panel.faults().delayMs = 100;
    panel.writeRam(0x0040, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    std::string address = "0040";
    ASSERT_TRUE(protocol.buildRead("15", address, true, 9));
    ASSERT_TRUE(protocol.send());
    ASSERT_TRUE(protocol.waitReply(CommandCode::DataRam));
    int count = 0;
    EXPECT_EQ(1, protocol.getReplyData(count)[3]);
    ASSERT_TRUE(protocol.waitReply(CommandCode::DataRam));
    EXPECT_EQ(9, protocol.getReplyData(count)[3]);
    EXPECT_GT(pump.yields, 0);
    // Each panel frame was acknowledged once, whichever poll read it.
    EXPECT_EQ(2, answersSent(FrameStart::Ack));
    EXPECT_EQ(0, protocol.getQueueSize());
}

// ------------------------------------------------------- scripted line

TEST_F(ProtocolTest, OnlyAnAckThatCameAfterTheRequestAcknowledgesIt)
{
    ScriptedLine line;
    connect(line);
    // ACKs and a NAK on the line before the ping answer earlier frames.
    line.push(sealedFrame({0x06, 0x13, 0x15}));
    line.push(sealedFrame({0x06, 0x13, 0x00}));
    line.push(sealedFrame({0x15, 0x13, 0x15}));
    EXPECT_FALSE(protocol.ping("15"));
    EXPECT_EQ("No response", protocol.getLastError());
    EXPECT_EQ(4u, line.writes.size());
    EXPECT_EQ(0, protocol.getSequenceBit());

    // An ACK from station 0 that follows the request acknowledges it,
    // whatever station was asked. The ping that went unanswered left the
    // line in doubt; a keep-alive asks nothing, so it goes without a probe
    // and the doubt stays for the next request: a read whose answer names
    // itself goes ahead of that one.
    line.writes.clear();
    line.answerReads = true;
    line.replyOnWrite = sealedFrame({0x06, 0x13, 0x00});
    EXPECT_TRUE(protocol.ping("15"));
    ASSERT_EQ(1u, line.writes.size());
    EXPECT_EQ(CommandCode::Ping, line.writes[0][3]);
    EXPECT_EQ(1, protocol.getSequenceBit());

    line.writes.clear();
    line.replyOnWrite = sealedFrame({0x06, 0x13, 0x15});
    std::string address = "0040";
    const unsigned char value = 0x5A;
    ASSERT_TRUE(protocol.buildWrite("15", address, true, &value, 1, 0));
    EXPECT_TRUE(protocol.send());
    ASSERT_EQ(3u, line.writes.size());
    EXPECT_EQ(CommandCode::Read, line.writes[0][3]);
    EXPECT_EQ(FrameStart::Ack, line.writes[1][0]) << "the read's answer acknowledged";
    EXPECT_EQ(CommandCode::DataRam, line.writes[2][3]);
    EXPECT_EQ(0, line.writes[2][1] & 0x80) << "the write carries the bit after the read's";
    EXPECT_EQ(1, protocol.getSequenceBit());
}

TEST_F(ProtocolTest, WaitReplySkipsAcknowledgementsAndPausesAfterTheReply)
{
    ScriptedLine line;
    connect(line);
    const Bytes ack = sealedFrame({0x06, 0x13, 0x15});
    const Bytes reply = sealedFrame({0x16, 0x13, 0x15, 0x70, 1, 0, 0, 0, 0, 0, 0});
    for (const Bytes* frame : {&ack, &ack, &reply})
        line.replyOnWrite.insert(line.replyOnWrite.end(), frame->begin(), frame->end());
    ASSERT_TRUE(protocol.buildLogin("15", "1234", false));
    ASSERT_TRUE(protocol.send());
    int64_t before = clock.now();
    ASSERT_TRUE(protocol.waitReply(CommandCode::LoginReply));
    EXPECT_EQ(100, clock.now() - before);
    EXPECT_EQ(0x70, protocol.getReply()[3]);
    EXPECT_EQ(0, protocol.getQueueSize());
}

TEST_F(ProtocolTest, NakTakenByWaitReplyGivesAnEmptyReply)
{
    ScriptedLine line;
    connect(line);
    protocol.ping("15");  // sets the destination; nobody answers
    line.push(sealedFrame({0x15, 0x13, 0x15}));
    ASSERT_TRUE(protocol.waitReply(CommandCode::LoginReply));
    int count = -1;
    const unsigned char* data = protocol.getReplyData(count);
    EXPECT_EQ(0, count);
    EXPECT_NE(nullptr, data);
}

TEST_F(ProtocolTest, FreshDataFrameSetsTheSequenceBitAndIsAcknowledged)
{
    ScriptedLine line;
    connect(line);
    line.push(sealedFrame({0x16, 0x93, 0x15, 0x01}));
    protocol.poll(20);
    ASSERT_EQ(1u, line.writes.size());
    EXPECT_EQ(sealedFrame({0x06, 0x95, 0x13}), line.writes[0]);
    EXPECT_EQ(0, protocol.getSequenceBit());

    // A repeat is acknowledged with the sequence bit as it stands.
    line.push(sealedFrame({0x02, 0x13, 0x15, 0x01}));
    protocol.poll(20);
    ASSERT_EQ(2u, line.writes.size());
    EXPECT_EQ(sealedFrame({0x06, 0x15, 0x13}), line.writes[1]);
    EXPECT_EQ(1, protocol.getSequenceBit());
}

TEST_F(ProtocolTest, BroadcastDataIsAcknowledgedOnlyFromStationZero)
{
    ScriptedLine line;
    connect(line);
    line.push(sealedFrame({0x16, 0x40, 0x05, 0x01}));
    protocol.poll(20);
    EXPECT_TRUE(line.writes.empty());
    line.push(sealedFrame({0x16, 0xC0, 0x00, 0x01}));
    protocol.poll(20);
    ASSERT_EQ(1u, line.writes.size());
    EXPECT_EQ(sealedFrame({0x06, 0x00, 0x13}), line.writes[0]);
    EXPECT_EQ(0, protocol.getSequenceBit());
    EXPECT_EQ(2, protocol.getQueueSize());
}

TEST_F(ProtocolTest, PartialFrameIsDroppedAfter150MsOfSilence)
{
    ScriptedLine line;
    connect(line);
    // Gaps of up to 150 ms still assemble a frame.
    Bytes ack = sealedFrame({0x06, 0x13, 0x07});
    for (unsigned char b : ack) {
        line.push({b});
        protocol.poll(20);
        for (int tick = 0; tick < 7; ++tick)
            protocol.poll(20);
    }
    EXPECT_EQ(1, protocol.getQueueSize());

    // 160 ms without bytes inside a frame: the start is forgotten.
    line.push({ack[0], ack[1], ack[2]});
    protocol.poll(20);
    for (int tick = 0; tick < 8; ++tick)
        protocol.poll(20);
    line.push({ack[3], ack[4]});
    protocol.poll(20);
    EXPECT_EQ(1, protocol.getQueueSize());
}

TEST_F(ProtocolTest, QueueIsClearedAfter2000MsWithoutBytes)
{
    ScriptedLine line;
    connect(line);
    line.push(sealedFrame({0x06, 0x13, 0x07}));
    protocol.poll(20);
    ASSERT_EQ(1, protocol.getQueueSize());
    for (int tick = 0; tick < 100; ++tick)
        protocol.poll(20);
    EXPECT_EQ(1, protocol.getQueueSize());
    protocol.poll(20);
    EXPECT_EQ(0, protocol.getQueueSize());
}

TEST_F(ProtocolTest, QueueKeepsTheNewest64Frames)
{
    ScriptedLine line;
    connect(line);
    for (int i = 0; i < 70; ++i)
        line.push(sealedFrame({0x16, 0x40, 0x05, 0x10, static_cast<unsigned char>(i)}));
    for (int tick = 0; tick < 20; ++tick)
        protocol.poll(20);
    EXPECT_EQ(CProtocol::QueueLimit, protocol.getQueueSize());
    // The oldest went: the first one left is number 6, taken as the reply
    // to a request to its station.
    std::string address = "0000";
    ASSERT_TRUE(protocol.buildRead("05", address, true, 1));
    ASSERT_TRUE(protocol.waitReply(0x10));
    EXPECT_EQ(6, protocol.getReply()[4]);
}

// The sequence bit moves once per frame acknowledged: by what the engine
// takes as its acknowledgement, an ACK from its station whatever station
// the ACK names in its byte 1. An ACK or NAK that acknowledges nothing, and
// data while a write waits, leave it alone.
TEST_F(ProtocolTest, OnlyWhatAcknowledgesOurFrameMovesTheSequenceBit)
{
    ScriptedLine line;
    connect(line);
    line.push(sealedFrame({0x06, 0x13, 0x07}));
    line.push(sealedFrame({0x15, 0x13, 0x07}));
    protocol.poll(20);
    EXPECT_EQ(0, protocol.getSequenceBit());

    line.replyOnWrite = sealedFrame({0x06, 0x40, 0x15});
    ASSERT_TRUE(protocol.ping("15"));
    EXPECT_EQ(1, protocol.getSequenceBit());
    line.replyOnWrite = sealedFrame({0x06, 0x93, 0x15});
    ASSERT_TRUE(protocol.ping("15"));
    EXPECT_EQ(0, protocol.getSequenceBit());

    // A write that nobody acknowledges; a reply to some earlier read comes
    // meanwhile, with either bit. Each on a session of its own: after the
    // first, the line is in doubt, and the engine's read that settles it
    // would move the bit itself.
    for (unsigned char bit : {0x00, 0x80}) {
        protocol.start();
        const unsigned char value = 1;
        std::string address = "0200";
        ASSERT_TRUE(protocol.buildWrite("15", address, false, &value, 1, 0));
        line.replyOnWrite =
            sealedFrame({0x16, static_cast<unsigned char>(0x13 | bit), 0x15, 0xB0, 0x20, 0x00, 0x00, 1, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_FALSE(protocol.send());
        EXPECT_EQ(0, protocol.getSequenceBit());
    }
}

// A panel slower than the acknowledgement wait answers a read and the
// engine's repeat of it, reply by reply. The read takes the first answer;
// the next request goes out only once the second has come, so that none of
// it is taken for that request's answer. After a read answered in time the
// next request goes out at once.
TEST_F(ProtocolTest, TheAnswerToARepeatedReadIsLetGoBeforeTheNextRequest)
{
    connectToPanel();
    Bytes first(24);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<unsigned char>(0x40 + i);
    panel.writeEeprom(0x0200, first);
    panel.writeEeprom(0x0300, Bytes(8, 0x77));
    auto readThree = [&] {
        std::string address = "0200";
        if (!protocol.buildRead("15", address, false, 24) || !protocol.send())
            return false;
        for (int i = 0; i < 3; ++i)
            if (!protocol.waitReply(CommandCode::DataEeprom))
                return false;
        return true;
    };
    // The next request: the time it went out, and whether its answer is its own.
    auto readOther = [&](int64_t& sentAt) {
        std::string address = "0300";
        EXPECT_TRUE(protocol.buildRead("15", address, false, 8));
        const int64_t before = clock.now();
        EXPECT_TRUE(protocol.send()) << protocol.getLastError();
        const std::vector<CPanelSim::Received> received = panel.received();
        sentAt = received.back().time - before;
        EXPECT_TRUE(protocol.waitReply(CommandCode::DataEeprom));
        int count = 0;
        const unsigned char* data = protocol.getReplyData(count);
        return count > 1 && data[1] == 0x00 && data[0] == 0x03 && data[3] == 0x77;
    };

    ASSERT_TRUE(readThree());
    EXPECT_FALSE(protocol.answersOwed());
    int64_t wait = -1;
    EXPECT_TRUE(readOther(wait));
    const int64_t cleanWait = wait;

    panel.faults().lateAnswer = 1;
    panel.faults().lateAnswerMs = 2100;
    panel.faults().lateReplyGapMs = 300;
    panel.clearReceived();
    ASSERT_TRUE(readThree());
    EXPECT_EQ(panel.receivedCommands(CommandCode::Read).size(), 2u) << "the read was not repeated";
    EXPECT_TRUE(protocol.answersOwed());
    EXPECT_TRUE(readOther(wait)) << "a frame of the second answer was taken";
    EXPECT_GT(wait, cleanWait) << "the rest of the second answer came first";
    EXPECT_FALSE(protocol.answersOwed());
}

// A station that refuses what brings the line back is told as refusing, not
// as silent.
TEST_F(ProtocolTest, AProbeRefusedAtEveryTransmissionIsToldAsARefusal)
{
    connectToPanel();
    panel.faults().silence = CProtocol::Transmissions;
    std::string address = "0040";
    ASSERT_TRUE(protocol.buildRead("15", address, true, 1));
    EXPECT_FALSE(protocol.send());
    EXPECT_EQ("No response", protocol.getLastError());

    panel.faults().nak = 100;
    address = "0040";
    ASSERT_TRUE(protocol.buildRead("15", address, true, 1));
    EXPECT_FALSE(protocol.send());
    EXPECT_EQ("Refused by the panel (NAK)", protocol.getLastError());
}

// A late answer of the other memory, and data from another station, both
// echoing the address read, come ahead of the answer to a read of EEPROM
// 0004: neither is taken for it.
// A read takes either memory's reply, or a flash reply, from any station,
// as its answer; of several queued at once, the one from the station asked
// in the memory asked (the first code awaited) is taken.
TEST_F(ProtocolTest, AMemoryReplyFromTheStationAskedInTheMemoryAskedIsPreferred)
{
    ScriptedLine line;
    connect(line);
    auto reply = [](unsigned char from, unsigned char command, unsigned char value) {
        return sealedFrame({FrameStart::Fresh, 0x13, from, command, 0x00, 0x04, 0x00, value, 0, 0, 0, 0, 0, 0, 0});
    };
    const Bytes staleRam = reply(0x15, CommandCode::DataRam, 0xAA);
    const Bytes otherStation = reply(0x21, CommandCode::DataEeprom, 0xBB);
    const Bytes own = reply(0x15, CommandCode::DataEeprom, 0x42);
    line.replyOnWrite = staleRam;
    line.replyOnWrite.insert(line.replyOnWrite.end(), otherStation.begin(), otherStation.end());
    line.replyOnWrite.insert(line.replyOnWrite.end(), own.begin(), own.end());
    std::string address = "0004";
    ASSERT_TRUE(protocol.buildRead("15", address, false, 1));
    ASSERT_TRUE(protocol.send()) << protocol.getLastError();
    ASSERT_TRUE(protocol.waitReply(CommandCode::DataEeprom, CommandCode::DataRam, CommandCode::FlashData))
        << protocol.getLastError();
    EXPECT_EQ(0x15, protocol.getReply()[2] & StationAddress::Mask);
    int count = 0;
    const unsigned char* data = protocol.getReplyData(count);
    ASSERT_GT(count, 3);
    EXPECT_EQ(0x42, data[3]) << "the value taken is another answer's";
}

// Alone, a reply naming another station, or the other memory, answers: a
// panel may answer for the stations of its bus, or as station 0, and give
// its replies either kind byte.
TEST_F(ProtocolTest, AMemoryReplyOfAnyStationOrMemoryAnswersWhenItIsTheOnlyOne)
{
    const struct {
        const char* name;
        unsigned char from;
        unsigned char command;
    } cases[] = {{"station 0", 0x00, CommandCode::DataEeprom},
                 {"the keypad group", 0x21, CommandCode::DataEeprom},
                 {"the other memory", 0x15, CommandCode::DataRam}};
    ScriptedLine lines[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        ScriptedLine& line = lines[i];
        connect(line);
        line.replyOnWrite =
            sealedFrame({FrameStart::Fresh, 0x13, c.from, c.command, 0x00, 0x04, 0x00, 0x42, 0, 0, 0, 0, 0, 0, 0});
        std::string address = "0004";
        ASSERT_TRUE(protocol.buildRead("15", address, false, 1));
        ASSERT_TRUE(protocol.send()) << c.name << ": " << protocol.getLastError();
        ASSERT_TRUE(protocol.waitReply(CommandCode::DataEeprom, CommandCode::DataRam, CommandCode::FlashData))
            << c.name << ": " << protocol.getLastError();
        int count = 0;
        const unsigned char* data = protocol.getReplyData(count);
        ASSERT_GT(count, 3) << c.name;
        EXPECT_EQ(0x42, data[3]) << c.name;
        protocol.stop();
    }
}
