#include "tests/controller/LiveFixture.h"

#include "model/CMapElement.h"
#include "model/CMesura.h"

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int RamCoverage = 0x0090;

class LiveStateFixture : public LiveFixture {
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        // Zones 1 and 10 detecting, zone 3 in alarm, zone 16 bypassed,
        // areas 1 and 2 armed.
        panel.setStatusBlock({0x01, 0x04, 0x02, 0x00, 0x00, 0x80, 0x03, 0x00, 0x00, 0x00});
        panel.setOutputs({1, 0, 1, 0});
        panel.setRelays({0, 1});
        panel.writeRam(RamCoverage, {0x00, 0x00, 0x4B});
        panel.setEventRing(true, 0x3000, 16, 1000);
        for (int i = 0; i < 300; ++i)
            panel.addEvent({0x12});
    }

    // Connects, then gives the panel its own clock (the login set it from
    // the computer's).
    void connectTo(int type)
    {
        connectBy(type);
        panel.setClock({14, 7, 9, 5, 3, 26});
    }

    // Output measures with the indices from to to - 1, after the model's own.
    void addOutputs(int from, int to)
    {
        for (int i = from; i < to; ++i) {
            auto output = std::make_unique<CMesura>();
            output->setIndex(i);
            output->setType(MeasureOutput);
            state().addOutput(std::move(output));
        }
    }

    std::string outputTexts()
    {
        std::string texts;
        for (int i = 0; i < state().getOutputCount(); ++i)
            texts += state().getOutput(i)->getValueText() == "Enabled" ? '1' : '0';
        return texts;
    }
    std::string relayTexts()
    {
        std::string texts;
        for (int i = 0; i < state().getRelayCount(); ++i)
            texts += state().getRelay(i)->getValueText() == "Enabled" ? '1' : '0';
        return texts;
    }
};

// Every panel, however it numbers the replies of a read.
class LiveState : public AgainstEveryPanel<LiveStateFixture> {};
INSTANTIATE_TEST_SUITE_P(Panels, LiveState, ::testing::ValuesIn(EveryReplyOffsets), replyOffsetsName);

// A panel that gives each reply its own offset, which shows a lost one.
using NumberedLiveState = LiveStateFixture;

TEST_P(LiveState, GeneralPageReadsStateClockPointerCoverageOutputsAndRelays)
{
    connectTo(ConnectionType::TCPIP);
    ASSERT_TRUE(gestor->receive(item({"State", "General"}))) << gestor->getLastError();

    EXPECT_EQ(remoteCodes(), std::vector<unsigned char>{RemoteCode::StateRequest});
    EXPECT_EQ(readAddresses(), (std::vector<int>{RamAddress::DateTime, RamAddress::EventPointer, RamCoverage,
                                                 RamAddress::Outputs, RamAddress::Relays}));
    // Zones count from 0 in the record.
    EXPECT_TRUE(state().isZoneDetected(0));
    EXPECT_TRUE(state().isZoneDetected(9));
    EXPECT_TRUE(state().isZoneAlarm(2));
    EXPECT_TRUE(state().isZoneBypassed(15));
    EXPECT_FALSE(state().isZoneBypassed(0));
    EXPECT_EQ(state().getAreaState(), 0x03);
    // The panel's clock, set to 14:07:09 on 05/03/26 and running since, as
    // it answered.
    const Bytes clock = panel.clockAnswered();
    ASSERT_EQ(clock.size(), 6u);
    EXPECT_EQ(Bytes(clock.begin() + 3, clock.end()), (Bytes{5, 3, 26}));
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", clock[0], clock[1], clock[2]);
    EXPECT_EQ(state().getTimeText(), time);
    EXPECT_EQ(state().getDateText(), "05/03/26");
    // A ring of 1000 slots keeps its pointer in two bytes.
    EXPECT_EQ(state().getEventPointer(), 300);
    EXPECT_EQ(logCount("Event Pointer: 300\n"), 1);
    EXPECT_EQ(gestor->getCoverageLevel(), 75);
    EXPECT_EQ(outputTexts(), "1010");
    EXPECT_EQ(relayTexts(), "01");
    EXPECT_EQ(page.calls.back(), "showAll");
}

// What one connection's panel reported is not shown as the next one's: the
// coverage level and the clock wait for the panel reached now.
TEST_P(LiveState, ANewConnectionForgetsTheCoverageAndClockOfTheLastOne)
{
    connectTo(ConnectionType::TCPIP);
    ASSERT_TRUE(gestor->receive(item({"State", "General"}))) << gestor->getLastError();
    ASSERT_EQ(gestor->getCoverageLevel(), 75);
    ASSERT_TRUE(state().isClockReceived());
    ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();

    connectTo(ConnectionType::TCPIP);
    EXPECT_EQ(gestor->getCoverageLevel(), -1);
    EXPECT_FALSE(state().isClockReceived());
}

// Once the line is gone nothing says what the panel does now: whichever way
// the connection ended, the state it reported waits for the next panel, the
// values stay as the file holds them, and the live page shown is redrawn so.
TEST_F(NumberedLiveState, AnEndedConnectionShowsNothingAsThePanelsPresentState)
{
    const struct {
        const char* name;
        std::function<void()> end;
    } ends[] = {
        {"Disconnect", [this] { EXPECT_TRUE(gestor->disconnect()) << gestor->getLastError(); }},
        {"lost in a command",
         [this] {
             panel.faults().closeAtRequest = 1;
             EXPECT_FALSE(gestor->armAreas(0x01, true));
         }},
        {"lost between commands",
         [this] {
             panel.faults().closed = true;
             gestor->onLinkTimer();
         }},
        {"three silent refreshes",
         [this] {
             panel.faults().silence = 1000;
             for (int tick = 0; tick < 3; ++tick)
                 gestor->onPollTimer();
         }},
    };
    auto element = std::make_unique<CMapElement>();
    element->setType(MapElementOutput);
    element->setMapNumber(0);
    element->setOutput(0);
    CMapElement* horn = element.get();
    state().getGrafic().addElement(std::move(element));
    state().setWirelessCount(4);

    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        panel.resetLine();
        panel.setFaults(CPanelSim::Faults());
        connectTo(ConnectionType::TCPIP);
        ASSERT_TRUE(gestor->receive(item({"State"}))) << gestor->getLastError();
        gestor->showItem(item({"State", "General"}));
        ASSERT_TRUE(state().isStatusReceived());
        ASSERT_TRUE(horn->isReported());
        ASSERT_TRUE(horn->isActive());
        ASSERT_EQ(gestor->getCoverageLevel(), 75);
        page.calls.clear();

        e.end();
        ASSERT_FALSE(gestor->isConnected());
        EXPECT_FALSE(state().isStatusReceived());
        EXPECT_FALSE(state().isClockReceived());
        EXPECT_FALSE(state().isWirelessReceived());
        EXPECT_EQ(gestor->getCoverageLevel(), -1);
        EXPECT_FALSE(state().getOutput(0)->isReceived());
        EXPECT_FALSE(state().getRelay(1)->isReceived());
        for (int i = 0; i < state().getAnalogCount(); ++i)
            EXPECT_FALSE(state().findAnalog(i) && state().findAnalog(i)->isReceived()) << i;
        EXPECT_FALSE(horn->isReported());
        EXPECT_FALSE(horn->isActive());
        ASSERT_FALSE(page.calls.empty());
        EXPECT_EQ(page.calls.back(), "showAll");
        // The values themselves stay.
        EXPECT_EQ(state().getAreaState(), 0x03);
        EXPECT_TRUE(state().isZoneBypassed(15));
    }
}

TEST_P(LiveState, OutputAndRelayReadsUpdateTheMapElementsThatShowThem)
{
    auto place = [&](int kind, int index) {
        auto element = std::make_unique<CMapElement>();
        element->setType(kind);
        element->setMapNumber(0);
        if (kind == MapElementRelay)
            element->setRelay(index);
        else
            element->setOutput(index);
        CMapElement* raw = element.get();
        state().getGrafic().addElement(std::move(element));
        return raw;
    };
    CMapElement* horn = place(MapElementHorn, 0);
    CMapElement* output = place(MapElementOutput, 1);
    CMapElement* relay = place(MapElementRelay, 1);
    connectTo(ConnectionType::TCPIP);

    // General reads the state before the outputs and relays.
    ASSERT_TRUE(gestor->receive(item({"State", "General"}))) << gestor->getLastError();
    EXPECT_TRUE(horn->isActive());
    EXPECT_FALSE(output->isActive());
    EXPECT_TRUE(relay->isActive());

    panel.setOutputs({0, 1, 1, 0});
    panel.setRelays({0, 0});
    ASSERT_TRUE(gestor->receiveOutputStates()) << gestor->getLastError();
    EXPECT_FALSE(horn->isActive());
    EXPECT_TRUE(output->isActive());
    ASSERT_TRUE(gestor->receiveRelayStates()) << gestor->getLastError();
    EXPECT_FALSE(relay->isActive());
}

TEST_P(LiveState, EachItemReadsItsOwnParts)
{
    struct Case {
        std::vector<std::string> item;
        std::vector<unsigned char> remotes;
        std::vector<int> reads;
    };
    const std::vector<unsigned char> state{RemoteCode::StateRequest};
    const std::vector<int> stateReads{RamAddress::DateTime, RamAddress::EventPointer, RamCoverage};
    const Case cases[] = {
        {{"State"},
         state,
         {RamAddress::DateTime, RamAddress::EventPointer, RamCoverage, RamAddress::Analog, RamAddress::Outputs,
          RamAddress::Relays, RamAddress::Wireless}},
        {{"State", "Graphic"}, state, stateReads},
        {{"State", "Outputs"}, {}, {RamAddress::Outputs}},
        {{"State", "Analog data"}, {}, {RamAddress::Analog}},
        {{"State", "Wireless"}, {}, {RamAddress::Wireless}},
    };
    connectTo(ConnectionType::Local);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.back());
        panel.clearReceived();
        ASSERT_TRUE(gestor->receive(item(c.item))) << gestor->getLastError();
        EXPECT_EQ(remoteCodes(), c.remotes);
        EXPECT_EQ(readAddresses(), c.reads);
        EXPECT_FALSE(gestor->busy);
    }
}

TEST_P(LiveState, EventPointerWidthFollowsTheRingSize)
{
    struct Case {
        int capacity;
        int pointer;
    };
    // Up to 256 slots the pointer is one byte; the panel's second and third
    // bytes then say nothing.
    const Case cases[] = {{256, 200}, {257, 256}, {1000, 999}};
    connectTo(ConnectionType::Local);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        events().setCapacity(c.capacity);
        panel.setEventRing(true, 0x3000, 16, 1000);
        for (int i = 0; i < c.pointer; ++i)
            panel.addEvent({0x12});
        ASSERT_TRUE(gestor->readState(false)) << gestor->getLastError();
        EXPECT_EQ(state().getEventPointer(), c.pointer);
    }
}

TEST_P(LiveState, PointerOutsideTheRingIsRefusedAndDownloadsNothing)
{
    events().setCapacity(100);
    connectTo(ConnectionType::Local);
    state().setEventPointer(5);
    // The panel's pointer, 150, lies past the model's ring of 100 slots.
    panel.setEventRing(true, 0x3000, 16, 1000);
    for (int i = 0; i < 150; ++i)
        panel.addEvent({0x12});

    // The state read itself stays good (a live page refreshed by the slow
    // timer must not lose its connection over it), the coverage is read.
    EXPECT_TRUE(gestor->readState(false)) << gestor->getLastError();
    EXPECT_EQ(state().getEventPointer(), 150);
    EXPECT_EQ(readAddresses(), (std::vector<int>{RamAddress::DateTime, RamAddress::EventPointer, RamCoverage}));

    panel.clearReceived();
    EXPECT_FALSE(gestor->receive(item({"Events"})));
    EXPECT_EQ(gestor->getLastError(), "Incorrect value");
    EXPECT_TRUE(frames(CommandCode::ReadFlash).empty());
    EXPECT_EQ(events().getCount(), 0);
}

TEST_P(LiveState, OutputsBeyondEightTakeEveryFrameOfTheirOwnRead)
{
    addOutputs(4, 12);
    panel.setOutputs({1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0});
    panel.setRelays({1, 0});
    connectTo(ConnectionType::Local);

    ASSERT_TRUE(gestor->receiveOutputStates()) << gestor->getLastError();
    ASSERT_TRUE(gestor->receiveRelayStates()) << gestor->getLastError();
    EXPECT_EQ(outputTexts(), "110011001010");
    // Without the second output frame taken by its own read, the relays
    // would show outputs 9 and 10.
    EXPECT_EQ(relayTexts(), "10");
}

TEST_F(NumberedLiveState, OutputsAfterALostFrameKeepTheirValues)
{
    addOutputs(4, 12);
    panel.setOutputs({1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0});
    connectTo(ConnectionType::Local);
    ASSERT_TRUE(gestor->receiveOutputStates()) << gestor->getLastError();
    ASSERT_EQ(outputTexts(), "110011001010");

    // The first of the two frames is lost: the second holds outputs 8 to 11
    // and must not be read as outputs 0 to 3.
    panel.setOutputs({0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 1});
    CPanelSim::Faults faults;
    faults.drop = 1;
    panel.setFaults(faults);
    ASSERT_TRUE(gestor->receiveOutputStates()) << gestor->getLastError();
    EXPECT_EQ(outputTexts(), "110011001010");
}

TEST_P(LiveState, AReplyEchoingAnotherAddressIsNotTakenForTheClock)
{
    connectTo(ConnectionType::Local);
    ASSERT_TRUE(gestor->readState(false)) << gestor->getLastError();
    ASSERT_EQ(state().getTimeText(), "14:07:09");

    panel.setClock({23, 59, 58, 31, 12, 26});
    panel.faults().wrongEcho = 1;
    // The clock reply echoes another cell: dropped, the clock keeps what it
    // showed, and the event pointer read goes on.
    ASSERT_TRUE(gestor->readState(false)) << gestor->getLastError();
    EXPECT_EQ(state().getTimeText(), "14:07:09");
    EXPECT_EQ(logCount("Address doesn't match"), 1);
    EXPECT_EQ(state().getEventPointer(), 300);
}

TEST_P(LiveState, AnalogAndWirelessTakeTheirBytes)
{
    connectTo(ConnectionType::Local);
    panel.setAnalog(std::vector<unsigned char>(8, 0));
    ASSERT_TRUE(gestor->receiveAnalogMeasures()) << gestor->getLastError();
    std::vector<std::string> before;
    for (int i = 0; i < state().getAnalogCount(); ++i)
        before.push_back(state().getAnalog(i)->getValueText());

    panel.setAnalog({40, 80, 120, 160, 200, 150, 100, 180});
    // Devices 1 and 10 enabled, device 2 with a failed test, device 16 with
    // a low battery, device 9 failing.
    panel.setWireless({0x01, 0x02, 0x02, 0x00, 0x00, 0x80, 0x00, 0x01});
    panel.clearReceived();
    ASSERT_TRUE(gestor->receiveAnalogMeasures()) << gestor->getLastError();
    ASSERT_TRUE(gestor->receiveWirelessState()) << gestor->getLastError();

    const std::vector<Bytes> reads = frames(CommandCode::Read);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0][7], 8) << "seven analog measures and the supply";
    EXPECT_EQ(reads[1][7], 8) << "four bitmaps of 16 devices";
    for (int i = 0; i < state().getAnalogCount(); ++i)
        EXPECT_NE(state().getAnalog(i)->getValueText(), before[static_cast<size_t>(i)]) << i;
    EXPECT_TRUE(state().isWirelessEnabled(0));
    EXPECT_TRUE(state().isWirelessEnabled(9));
    EXPECT_FALSE(state().isWirelessEnabled(1));
    EXPECT_TRUE(state().isWirelessTestFailed(1));
    EXPECT_TRUE(state().isWirelessLowBattery(15));
    EXPECT_TRUE(state().isWirelessFailure(8));
}

TEST_P(LiveState, ReadsWithoutConnectionOrWithoutMeasures)
{
    EXPECT_FALSE(gestor->readState(false));
    EXPECT_EQ(gestor->getLastError(), "Not connected");
    EXPECT_FALSE(gestor->receiveOutputStates());
    EXPECT_EQ(gestor->getLastError(), "Not connected");

    connectTo(ConnectionType::Local);
    state().setWirelessCount(1);
    // One device fills no byte: nothing to ask for.
    EXPECT_TRUE(gestor->receiveWirelessState());
    EXPECT_TRUE(frames(CommandCode::Read).empty());
}

// A live page shows only what this connection's panel reported: opened while
// connected it asks the panel at once, each page for what it shows.
TEST_P(LiveState, LivePageOpenedWhileConnectedAsksThePanelAtOnce)
{
    gestor->showItem(item({"State", "Outputs"}));
    EXPECT_TRUE(panel.received().empty()) << "nothing to ask without a connection";

    connectTo(ConnectionType::Local);
    const struct {
        const char* page;
        std::vector<unsigned char> remote;
        int firstRead;
    } cases[] = {
        {"General", {RemoteCode::StateRequest}, RamAddress::DateTime},
        {"Outputs", {}, RamAddress::Outputs},
        {"Analog data", {}, RamAddress::Analog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        panel.clearReceived();
        page.calls.clear();
        gestor->showItem(item({"State", c.page}));
        EXPECT_EQ(remoteCodes(), c.remote);
        ASSERT_FALSE(readAddresses().empty());
        EXPECT_EQ(readAddresses().front(), c.firstRead);
        EXPECT_EQ(page.calls.back(), "showAll");
        EXPECT_FALSE(gestor->busy);
    }
    // Not a live page: nothing asked.
    panel.clearReceived();
    gestor->showItem(item({"Events"}));
    EXPECT_TRUE(panel.received().empty());
}

TEST_P(LiveState, ShownLivePageIsRefreshedAlternatelyOnSlowTicks)
{
    connectTo(ConnectionType::Local);
    gestor->showItem(item({"State", "General"}));
    ASSERT_TRUE(gestor->monitoring);

    for (int tick = 0; tick < 4; ++tick) {
        SCOPED_TRACE(tick);
        panel.clearReceived();
        page.calls.clear();
        ASSERT_TRUE(gestor->onPollTimer()) << gestor->getLastError();
        if (tick % 2 == 0) {
            EXPECT_EQ(remoteCodes(), std::vector<unsigned char>{RemoteCode::StateRequest});
        } else {
            EXPECT_TRUE(remoteCodes().empty());
            EXPECT_EQ(readAddresses(), (std::vector<int>{RamAddress::Outputs, RamAddress::Relays}));
        }
        EXPECT_TRUE(frames(CommandCode::Ping).empty());
        EXPECT_EQ(page.calls, std::vector<std::string>{"showAll"});
        EXPECT_FALSE(gestor->busy);
    }
}

TEST_P(LiveState, AFailedOutputRefreshSkipsTheRelaysAndCountsAsAFailedTick)
{
    connectTo(ConnectionType::Local);
    gestor->showItem(item({"State", "General"}));
    gestor->pollToggle = true;
    panel.clearReceived();   // what the page asked as it opened
    // The output read is never acknowledged, in any of its transmissions.
    panel.faults().silence = 4;
    page.calls.clear();
    EXPECT_TRUE(gestor->onPollTimer());
    EXPECT_EQ(gestor->protocol.getPollFailures(), 1);
    for (int address : readAddresses())
        EXPECT_EQ(address, RamAddress::Outputs);
    EXPECT_FALSE(readAddresses().empty());
    EXPECT_TRUE(page.calls.empty()) << "the page is redrawn only after a good refresh";
    EXPECT_FALSE(gestor->pollToggle) << "the next tick reads the state";
    EXPECT_TRUE(gestor->isConnected());
    EXPECT_FALSE(gestor->busy);
}

} // namespace
