// A read longer than one frame, as an installer's Receive makes it, on a
// line that spoils one of its parts: a copy of a part, a lost part, a reply
// to another read of the same address, a panel slower than the
// acknowledgement wait. Every read is tried against both kinds of panel
// (one that numbers its replies by their offset, one that repeats the
// request's offset in every reply), with the fault in the connection's first
// multi-frame read and in a later one. The read stores the panel's values,
// or fails and keeps what the program held: never a value put together from
// the wrong parts.

#include "tests/controller/LiveFixture.h"

#include "model/CCodi.h"
#include "model/CGrup.h"
#include "model/CMesura.h"

#include <functional>
#include <memory>
#include <ostream>
#include <tuple>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int Outputs = 12;
const char* const Disagree = "Replies disagree: the panel answered the same bytes twice with different values";

class ReadParts : public LiveFixture {
public:
    using LiveFixture::addEvents;
    using LiveFixture::events;
    using LiveFixture::eventsWritten;
    using LiveFixture::heldEvents;
    using LiveFixture::hex;
    using LiveFixture::item;
    using LiveFixture::panelEvents;
    using LiveFixture::state;
    using LiveFixture::useCompactEventRing;
    using LiveFixture::block;
    using LiveFixture::heldBlock;
    using LiveFixture::makeBlock;
    using LiveFixture::panelBlock;
    using LiveFixture::panelBlockText;
    using PanelFixture::bytesOf;
    using PanelFixture::main;
    using PanelFixture::panel;
    using PanelFixture::panelBytes;
    using ControllerFixture::gestor;


    // The long code: a text of sixteen characters, two replies.
    CCodi* name() { return main().findCode("nominst"); }
    void panelNames(const std::string& text)
    {
        const std::string bytes = text + std::string(16 - text.size(), ' ');
        panel.writeEeprom(eepromAddress(name()), Bytes(bytes.begin(), bytes.end()));
    }
    int generation = 0;


    // Twelve outputs: two replies.
    void makeOutputs()
    {
        for (int i = state().getOutputCount(); i < Outputs; ++i) {
            auto output = std::make_unique<CMesura>();
            output->setIndex(i);
            output->setType(MeasureOutput);
            state().addOutput(std::move(output));
        }
        panelOutputs = {1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0};
        panel.setOutputs(panelOutputs);
    }
    std::string heldOutputs()
    {
        std::string text;
        for (int i = 0; i < state().getOutputCount(); ++i)
            text += state().getOutput(i)->getValueText() == "Enabled" ? '1' : '0';
        return text;
    }
    std::string panelOutputsText() const
    {
        std::string text;
        for (unsigned char b : panelOutputs)
            text += b ? '1' : '0';
        return text;
    }
    Bytes panelOutputs;
};

// One multi-frame read as the program makes it.
struct Read {
    const char* name;
    std::function<void(ReadParts&)> prepare;
    std::function<bool(ReadParts&)> read;
    // The panel's values change.
    std::function<void(ReadParts&)> change;
    std::function<std::string(ReadParts&)> held;
    std::function<std::string(ReadParts&)> panelHolds;
    // Replies of this read, and data replies the panel sends in the same
    // operation ahead of them.
    int parts;
    int repliesBefore;
    // A read that cannot be trusted is asked again (live reads are not).
    bool askedAgain;
    // Where the panel numbers its replies and a part is lost, the read
    // stores what came before the gap and fails (a block), rather than
    // asking again.
    bool keepsWhatCameBeforeAGap = false;
};

const Read Reads[] = {
    {"LongCode",
     [](ReadParts& t) {
         t.gestor->currentComponent = &t.main();
         t.panelNames("Site One");
     },
     [](ReadParts& t) { return t.gestor->receiveCode(t.name(), false); },
     [](ReadParts& t) { t.panelNames("Site Number " + intToString(++t.generation)); },
     [](ReadParts& t) { return t.hex(t.bytesOf(t.name())); }, [](ReadParts& t) { return t.hex(t.panelBytes(t.name())); },
     2, 0, true},
    {"Block", [](ReadParts& t) { t.makeBlock("Table"); },
     [](ReadParts& t) {
         t.gestor->currentComponent = &t.main();
         return t.gestor->receiveGroupBlock(&t.block, false);
     },
     [](ReadParts& t) { t.panelBlock(40 + 20 * ++t.generation); }, [](ReadParts& t) { return t.heldBlock(); },
     [](ReadParts& t) { return t.panelBlockText(); }, 5, 0, true, true},
    {"Outputs", [](ReadParts& t) { t.makeOutputs(); },
     [](ReadParts& t) { return t.gestor->receiveOutputStates(); },
     [](ReadParts& t) {
         for (unsigned char& b : t.panelOutputs)
             b ^= 1;
         t.panel.setOutputs(t.panelOutputs);
     },
     [](ReadParts& t) { return t.heldOutputs(); }, [](ReadParts& t) { return t.panelOutputsText(); }, 2, 0, false},
    // The event download reads the state, the clock and the event pointer
    // first.
    {"Events", [](ReadParts& t) { t.useCompactEventRing(); },
     [](ReadParts& t) { return t.gestor->receive(t.item({"Events"})); }, [](ReadParts& t) { t.addEvents(t.eventsWritten, t.eventsWritten + 5); },
     [](ReadParts& t) { return t.heldEvents(); }, [](ReadParts& t) { return t.panelEvents(); }, 5, 3, true},
};

void PrintTo(const Read& read, std::ostream* out)
{
    *out << read.name;
}

// The fault comes in the connection's first multi-frame read, or in a read
// after others of its kind.
enum class When { First, Later };

using Case = std::tuple<ReplyOffsets, When, Read>;

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == When::First ? "FirstRead" : "LaterRead") + std::get<2>(info.param).name;
}

class ReadWithAFault : public ReadParts, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        ReadParts::SetUp();
        answerReadsAs(std::get<0>(GetParam()));
        read().prepare(*this);
    }
    void TearDown() override
    {
        gestor->busy = false;
        ReadParts::TearDown();
    }
    const Read& read() const { return std::get<2>(GetParam()); }
    bool repeatsOffset() const { return std::get<0>(GetParam()).repeatRequestOffset; }

    // Connects; for a later read, reads once on a good line, and the panel's
    // values change. What the program holds then is returned.
    std::string connectAndReadBefore(int type)
    {
        connectBy(type);
        if (std::get<1>(GetParam()) == When::Later) {
            EXPECT_TRUE(read().read(*this)) << gestor->getLastError();
            EXPECT_EQ(read().held(*this), read().panelHolds(*this));
            read().change(*this);
        }
        panel.clearReceived();
        return read().held(*this);
    }
    // The next read of the connection, on a good line, reads the panel's
    // values with one request.
    void nextReadIsClean()
    {
        read().change(*this);
        panel.clearReceived();
        const size_t before = logPane.text().size();
        ASSERT_TRUE(read().read(*this)) << gestor->getLastError();
        EXPECT_EQ(read().held(*this), read().panelHolds(*this)) << "next read";
        EXPECT_EQ(logPane.text().find("Replies disagree", before), std::string::npos);
        EXPECT_EQ(logPane.text().find("retry", before), std::string::npos);
    }
};

class CopiedPart : public ReadWithAFault {};
class LostPart : public ReadWithAFault {};
class StrayReply : public ReadWithAFault {};
class SlowPanel : public ReadWithAFault {};

// The panel sends the first reply of the read twice, one after the other.
// Appended, the copy would stand for the second part: the replies that come
// after the read seemed whole show it. A panel that numbers its replies is
// read right; one that repeats the request's offset is asked again, and a
// live read, never asked again, fails and keeps what it showed.
TEST_P(CopiedPart, IsNeverTakenAsTheNextPart)
{
    const std::string before = connectAndReadBefore(ConnectionType::TCPIP);
    panel.faults().firstReplyTwice = 1;
    const bool readable = !repeatsOffset() || read().askedAgain;
    EXPECT_EQ(read().read(*this), readable) << gestor->getLastError();
    EXPECT_EQ(panel.faults().firstReplyTwice, 0) << "the fault never came";
    if (readable) {
        EXPECT_EQ(read().held(*this), read().panelHolds(*this));
    } else {
        EXPECT_EQ(gestor->getLastError(), Disagree);
        EXPECT_EQ(read().held(*this), before);
    }
    nextReadIsClean();
}

// A panel that sends every first reply twice: read right where it numbers
// its replies; where it does not, every read fails with a text that says
// why and nothing is stored.
TEST_P(CopiedPart, OnEveryReadLeavesTheValuesOrAClearText)
{
    const std::string before = connectAndReadBefore(ConnectionType::TCPIP);
    panel.faults().firstReplyTwice = 1000;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::string held = read().held(*this);
        if (!repeatsOffset()) {
            ASSERT_TRUE(read().read(*this)) << gestor->getLastError();
            EXPECT_EQ(read().held(*this), read().panelHolds(*this));
        } else {
            EXPECT_FALSE(read().read(*this));
            EXPECT_EQ(gestor->getLastError(), Disagree);
            EXPECT_EQ(read().held(*this), held);
        }
        read().change(*this);
    }
    EXPECT_TRUE(gestor->isConnected());
    (void)before;
}

// One reply of the read is lost on its way (the middle one; the first of a
// live read's two). Appended, the parts after it would move up into its
// place: the read keeps nothing of them and is asked again.
TEST_P(LostPart, LeavesNothingHalfRead)
{
    const std::string before = connectAndReadBefore(ConnectionType::TCPIP);
    const int lost = read().askedAgain ? read().parts / 2 : 0;
    panel.faults().dropAfter = read().repliesBefore + lost;
    panel.faults().drop = 1;
    const bool ok = read().read(*this);
    EXPECT_EQ(panel.faults().drop, 0) << "no part was lost";
    if (!repeatsOffset() && read().keepsWhatCameBeforeAGap) {
        // The parts before the lost one are the panel's, as their offsets
        // say; what follows keeps its value.
        EXPECT_FALSE(ok);
        EXPECT_EQ(gestor->getLastError(), "Timeout");
        const size_t gap = static_cast<size_t>(lost * 8 / BlockStride) * std::string("00 ").size();
        EXPECT_EQ(read().held(*this), read().panelHolds(*this).substr(0, gap) + before.substr(gap));
    } else if (read().askedAgain) {
        ASSERT_TRUE(ok) << gestor->getLastError();
        EXPECT_EQ(read().held(*this), read().panelHolds(*this));
    } else {
        // A live read whose first part is lost shows what it showed.
        EXPECT_TRUE(ok) << gestor->getLastError();
        EXPECT_EQ(read().held(*this), before);
    }
    nextReadIsClean();
}

// A late answer to a read of the same address four bytes further comes
// after the read's first reply: it answers another request, and teaches
// nothing about how the panel numbers its replies.
TEST_P(StrayReply, DoesNotDecideHowThePanelNumbers)
{
    connectAndReadBefore(ConnectionType::TCPIP);
    panel.faults().strayOffsetReply = 1;
    ASSERT_TRUE(read().read(*this)) << gestor->getLastError();
    EXPECT_EQ(panel.faults().strayOffsetReply, 0) << "no stray reply came";
    EXPECT_EQ(read().held(*this), read().panelHolds(*this));
    nextReadIsClean();
}

// A panel slower than the acknowledgement wait answers the request and the
// program's repeat of it: the second whole answer begins again with the
// first part and holds the same bytes. That is no copy inside the read.
TEST_P(SlowPanel, AnsweringTheRepeatedRequestTwiceIsNoCopy)
{
    for (int type : {ConnectionType::TCPIP, ConnectionType::GPRS}) {
        SCOPED_TRACE(type);
        connectAndReadBefore(type);
        panel.faults().busy = 1;
        ASSERT_TRUE(read().read(*this)) << gestor->getLastError();
        EXPECT_EQ(panel.faults().busy, 0);
        EXPECT_EQ(read().held(*this), read().panelHolds(*this));
        EXPECT_EQ(logCount("Replies disagree"), 0);
        EXPECT_GE(frames(CommandCode::Read).size(), 2u) << "the request was not repeated";
        nextReadIsClean();
        ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();
        read().change(*this);
    }
}

const auto EveryRead = ::testing::Combine(::testing::ValuesIn(EveryReplyOffsets),
                                          ::testing::Values(When::First, When::Later), ::testing::ValuesIn(Reads));
INSTANTIATE_TEST_SUITE_P(Reads, CopiedPart, EveryRead, caseName);
INSTANTIATE_TEST_SUITE_P(Reads, LostPart, EveryRead, caseName);
INSTANTIATE_TEST_SUITE_P(Reads, StrayReply, EveryRead, caseName);
// The state read ahead of the event download would take the panel's slow
// moment: the reads of codes, blocks and outputs stand for it.
INSTANTIATE_TEST_SUITE_P(Reads, SlowPanel,
                         ::testing::Combine(::testing::ValuesIn(EveryReplyOffsets),
                                            ::testing::Values(When::First, When::Later),
                                            ::testing::ValuesIn(Reads, Reads + 3)),
                         caseName);

// A block whose middle part a panel that repeats the request's offset never
// sends: asked again as a read may be, then given up with the protocol's
// text, every code keeping what it held.
TEST_F(ReadParts, ABlockWhosePartIsAlwaysLostKeepsItsValues)
{
    answerReadsAs(EveryReplyOffsets[1]);
    makeBlock("Table");
    connectBy(ConnectionType::TCPIP);
    gestor->currentComponent = &main();
    gestor->busy = true;
    const std::string held = heldBlock();
    panel.faults().dropAfter = 2;
    panel.faults().drop = 1;
    // Every later request loses its third part too.
    int requests = 0;
    pump.onYield = [&] {
        const int now = static_cast<int>(frames(CommandCode::Read).size());
        if (now != requests) {
            requests = now;
            panel.faults().dropAfter = 2;
            panel.faults().drop = 1;
        }
    };
    EXPECT_FALSE(gestor->receiveGroupBlock(&block, false));
    EXPECT_EQ(gestor->getLastError(), "Timeout");
    EXPECT_EQ(heldBlock(), held);
    EXPECT_EQ(frames(CommandCode::Read).size(), 4u) << "asked three times again";
    pump.onYield = nullptr;
    gestor->busy = false;
}

} // namespace
