// A whole session with a panel that holds the sequence bit, as the demo
// serves the sample model: a frame carrying the bit of the last frame the
// panel carried out is a repeat to it, acknowledged and never carried out, so
// a wrong bit shows as a value the panel lacks though Send reported it. The
// panel answers reads with their data alone, or acknowledges them too, ahead
// of their data or after it.

#include "tests/controller/LiveFixture.h"

#include "model/CCodi.h"
#include "model/CGrup.h"
#include "tools/panelsim/SimModel.h"

#include <ctime>
#include <ostream>
#include <utility>

namespace {

using ReadAck = CPanelSim::Faults::ReadAck;

struct Reading {
    const char* name;
    ReadAck readAck;
    int type;
    // The panel's answers carry the bit it expects next rather than the
    // bit of the request they answer: panels differ in this.
    bool answerNextBit;
};

void PrintTo(const Reading& reading, std::ostream* out)
{
    *out << reading.name;
}

constexpr int SampleEvents = 6;

// Every code a Send of the group tree writes, with the station that keeps
// it: a group's own bus address names a station of its own.
void sentCodes(const CPanelSim& panel, CGrup* group, std::vector<std::pair<CCodi*, int>>& codes)
{
    if (group->isNoSend())
        return;
    const int station =
        group->hasBusDir() ? panel.componentAt(static_cast<unsigned char>(hexToInt(group->getBusDir()))) : 0;
    for (int i = 0; i < group->getCodeCount(); ++i)
        codes.emplace_back(group->getCode(i), station);
    for (int i = 0; i < group->getSubgroupCount(); ++i)
        sentCodes(panel, group->getSubgroup(i), codes);
}

// The demo's panel, serving the sample model, holding the sequence bit.
bool holdSamplePanel(CPanelSim& panel, std::string& error)
{
    panel.faults().holdSequence = true;
    return SimModel::load(panel, std::string(KESTRIN_DATA) + "/models/KX100-2.xml", 0, error, SampleEvents);
}

class HeldSequence : public LiveFixture, public ::testing::WithParamInterface<Reading> {
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        std::string error;
        ASSERT_TRUE(holdSamplePanel(panel, error)) << error;
        // Zone 2 in alarm, area 1 armed.
        panel.setStatusBlock({0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00});
        panel.faults().readAck = GetParam().readAck;
        panel.faults().answerNextBit = GetParam().answerNextBit;
    }

    TreeItemId mainItem() { return tree.child(tree.root, main().getDescr()); }
};

TEST_P(HeldSequence, ThePanelHoldsWhatEveryOperationReported)
{
    std::tm now{};
    now.tm_year = 126;
    now.tm_mon = 4;
    now.tm_mday = 3;
    now.tm_hour = 10;
    clock.setLocalTime(now);
    connectBy(GetParam().type);
    // The clock write right after the login was carried out.
    const Bytes panelClock = panel.clock();
    EXPECT_EQ(Bytes(panelClock.begin() + 3, panelClock.end()), (Bytes{3, 5, 26}));

    ASSERT_TRUE(gestor->receive(mainItem())) << gestor->getLastError();

    main().findCode("tentrada")->setValue("45");
    main().findCode("abonat")->setValue("4321");
    CGrup* keypad = gestor->treeIndex.getGroup(item({"Keypad"}));
    ASSERT_TRUE(keypad && keypad->getCodeCount() > 0);
    keypad->getCode(0)->setValue("7");
    // Send and Verify go group by group, as the installer selects them.
    CGrup& root = main().getRootGroup();
    std::vector<std::pair<CCodi*, int>> codes;
    for (int i = 0; i < root.getSubgroupCount(); ++i) {
        CGrup* top = root.getSubgroup(i);
        if (gestor->countSteps(item({top->getDescr()}), false) < 1)
            continue;
        ASSERT_TRUE(gestor->send(item({top->getDescr()}))) << top->getDescr() << ": " << gestor->getLastError();
        sentCodes(panel, top, codes);
    }
    ASSERT_FALSE(codes.empty());
    for (const auto& [code, station] : codes)
        EXPECT_EQ(panelBytes(code, station), bytesOf(code)) << "code " << code->getKpAddress();
    for (int i = 0; i < root.getSubgroupCount(); ++i) {
        CGrup* top = root.getSubgroup(i);
        if (!top->isNoSend() && gestor->countSteps(item({top->getDescr()}), true) >= 1) {
            EXPECT_TRUE(gestor->verify(item({top->getDescr()}))) << top->getDescr() << ": " << gestor->getLastError();
        }
    }

    ASSERT_TRUE(gestor->receive(item({"State", "General"}))) << gestor->getLastError();
    EXPECT_TRUE(state().isZoneAlarm(1));
    EXPECT_EQ(state().getAreaState(), 0x01);
    ASSERT_TRUE(gestor->receive(item({"Events"}))) << gestor->getLastError();
    EXPECT_EQ(events().getCount(), SampleEvents);

    // A write after the reads of the live page and the event memory.
    main().findCode("tentrada")->setValue("50");
    ASSERT_TRUE(gestor->send(item({"System"}))) << gestor->getLastError();
    EXPECT_EQ(panelBytes(main().findCode("tentrada")), Bytes{50});

    // No read was taken for a repeat and asked again.
    const std::vector<Bytes> reads = frames(CommandCode::Read);
    int askedAgain = 0;
    for (size_t i = 1; i < reads.size(); ++i)
        askedAgain += Bytes(reads[i].begin() + 2, reads[i].end() - 2) ==
                      Bytes(reads[i - 1].begin() + 2, reads[i - 1].end() - 2);
    EXPECT_GT(reads.size(), 1u);
    EXPECT_EQ(askedAgain, 0);
    ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();
}

// The keypad bar sends code 0004 to the main panel (an empty bus address):
// the panel's address lookup is acknowledged and answered in one read, and
// the write after it must carry the bit that follows that answer.
TEST_P(HeldSequence, TheKeypadBarsLookupThenWrite)
{
    connectBy(GetParam().type);
    CGrup bar;
    CCodi code;
    bar.addCode(&code);
    code.setKpAddress("0004");
    code.setValue("45");
    ASSERT_TRUE(gestor->sendGroup(&bar)) << gestor->getLastError();
    ASSERT_EQ(frames(CommandCode::ResolveAddress).size(), 1u);
    EXPECT_EQ(code.getAddress(), "0105");
    EXPECT_EQ(panel.readEeprom(0x0105, 1), Bytes{45});
}

INSTANTIATE_TEST_SUITE_P(
    Panels, HeldSequence,
    ::testing::Values(Reading{"DataAlone", ReadAck::None, ConnectionType::TCPIP, false},
                      Reading{"AckFirst", ReadAck::First, ConnectionType::TCPIP, false},
                      Reading{"AckAfterData", ReadAck::AfterData, ConnectionType::TCPIP, false},
                      Reading{"LocalAckFirst", ReadAck::First, ConnectionType::Local, false},
                      Reading{"GprsAckFirst", ReadAck::First, ConnectionType::GPRS, false},
                      Reading{"DataAloneNextBit", ReadAck::None, ConnectionType::TCPIP, true},
                      Reading{"AckFirstNextBit", ReadAck::First, ConnectionType::TCPIP, true},
                      Reading{"AckAfterDataNextBit", ReadAck::AfterData, ConnectionType::TCPIP, true},
                      Reading{"LocalDataAloneNextBit", ReadAck::None, ConnectionType::Local, true}),
    [](const ::testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

// Only what acknowledges a write moves the bit: an ACK naming every station
// (0x40 in byte 1) that the program takes as the write's must move it, and a
// late reply that comes while a write, lost on its way, waits for its ACK
// must not. Either way the panel would otherwise acknowledge a write it takes
// for a repeat and never carry it out, while Send reports success. Against a
// panel that numbers its replies and one that repeats the request's offset,
// answering with the request's bit or the next one.
struct BitPanel {
    const char* name;
    bool repeatOffset;
    bool answerNextBit;
};

void PrintTo(const BitPanel& kind, std::ostream* out)
{
    *out << kind.name;
}

class WriteAcknowledgement : public LiveFixture, public ::testing::WithParamInterface<BitPanel> {
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        std::string error;
        ASSERT_TRUE(holdSamplePanel(panel, error)) << error;
        panel.faults().answerNextBit = GetParam().answerNextBit;
        panel.faults().repeatOffset = GetParam().repeatOffset;
    }

    void changeValues()
    {
        main().findCode("tentrada")->setValue("45");
        main().findCode("abonat")->setValue("4321");
        main().findCode("nominst")->setValue("Site Two");
        main().findCode("apn")->setValue("internet");
        main().findCode("tsortida2")->setValue("60");
    }

    // Send of System and of the exit times, then the panel holds every value
    // of both and Verify finds them.
    void sendAndCheck()
    {
        std::vector<std::pair<CCodi*, int>> codes;
        for (const char* group : {"System", "Exit times"}) {
            ASSERT_TRUE(gestor->send(item({group}))) << group << ": " << gestor->getLastError();
            sentCodes(panel, gestor->treeIndex.getGroup(item({group})), codes);
        }
        for (const auto& [code, station] : codes)
            EXPECT_EQ(panelBytes(code, station), bytesOf(code)) << "code " << code->getKpAddress();
        for (const char* group : {"System", "Exit times"})
            EXPECT_TRUE(gestor->verify(item({group}))) << group << ": " << gestor->getLastError();
    }
};

TEST_P(WriteAcknowledgement, AcksNamingEveryStationMoveTheBitFromTheFirstFrameOn)
{
    panel.faults().broadcastAck = 1000000;
    connectBy(ConnectionType::TCPIP);
    changeValues();
    sendAndCheck();
    EXPECT_GT(panel.faults().broadcastAck, 0);
    EXPECT_LT(panel.faults().broadcastAck, 1000000);
    ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();
}

TEST_P(WriteAcknowledgement, ALateReplyWhileALostWriteWaitsMovesNothing)
{
    connectBy(ConnectionType::TCPIP);
    ASSERT_TRUE(gestor->receive(item({"System"}))) << gestor->getLastError();
    changeValues();
    // The first write of the Send carries a new installer code.
    main().findCode("000")->setValue("2468");
    // The answer to the last read of the Receive comes once more while the
    // first write of the Send, lost on its way, waits for its ACK.
    panel.faults().replyBeforeAck = 1;
    panel.faults().silence = CProtocol::Transmissions;
    EXPECT_FALSE(gestor->send(item({"System"})));
    EXPECT_EQ(gestor->getLastError(), "No response");
    EXPECT_EQ(panel.faults().replyBeforeAck, 0);
    // The installer sends again.
    sendAndCheck();
}

INSTANTIATE_TEST_SUITE_P(Panels, WriteAcknowledgement,
                         ::testing::Values(BitPanel{"NumberedReplies", false, false},
                                           BitPanel{"NumberedRepliesNextBit", false, true},
                                           BitPanel{"RequestOffset", true, false},
                                           BitPanel{"RequestOffsetNextBit", true, true}),
                         [](const ::testing::TestParamInfo<BitPanel>& info) { return std::string(info.param.name); });

}  // namespace
