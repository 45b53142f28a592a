// What the panel sends for one request is taken by no other. For every kind
// of request (a memory read, a flash read, an address look-up, a state
// request, the login and the clock of a Connect, an event chunk, a write),
// the panel holds its answer, and the answers to the program's repeats,
// past the program's first acknowledgement wait, or past its last, and
// lets them go while the next request is on the line. The command that met
// the slow answer and the command after it then either give the panel's own
// values or fail with the line's error, and no byte is written where nobody
// asked for one. Each case against every kind of panel the protocol leaves
// open (how it numbers its replies, whether it acknowledges reads, whether
// it knows repeats by the sequence bit, and what it answers a frame it
// takes for a repeat), over TCP/IP and on the local bus, the fault armed on
// a fresh connection. One stall costs only the commands it stalls: three
// more commands to the same station, and one to another, all work, at every
// station (the main panel, a keypad group, an expander), also those that
// answer no read of the clock's RAM. And a panel gone silent is told lost
// within three keep-alive ticks, whatever else the bus carries.

#include "tests/controller/LiveFixture.h"

#include "model/CFlashGrup.h"
#include "model/CGrup.h"

#include <functional>
#include <memory>
#include <set>
#include <tuple>

namespace {

using Bytes = std::vector<unsigned char>;

const char* const BlockName = "Table";
constexpr int FlashBlockBytes = 16;

struct Line {
    const char* name;
    int type;
    // Past the first acknowledgement wait, within the second.
    int pastFirstWaitMs;
};
const Line Lines[] = {{"TcpIp", ConnectionType::TCPIP, 2300}, {"Local", ConnectionType::Local, 700}};

// Past the first wait the panel answers late, and answers the repeat too;
// past the last, the line holds what it answers to the request and all its
// repeats until the next request comes, and delivers it then.
// The panels the protocol leaves open: how they number the replies of a
// read, whether they acknowledge reads besides answering them, and whether
// they know a repeat by its sequence bit (and which bit their answers
// carry). Each is set on the panel before the first connection.
struct Panel {
    const char* name;
    std::function<void(CPanelSim::Faults&)> set;
};
const Panel Panels[] = {
    {"OwnOffsets", [](CPanelSim::Faults&) {}},
    {"RequestOffset", [](CPanelSim::Faults& f) { f.repeatOffset = true; }},
    {"AcksReads", [](CPanelSim::Faults& f) { f.readAck = CPanelSim::Faults::ReadAck::First; }},
    {"AcksReadsAfter", [](CPanelSim::Faults& f) {
         f.readAck = CPanelSim::Faults::ReadAck::AfterData;
         f.ackGapMs = 50;
     }},
    {"HoldsSequence", [](CPanelSim::Faults& f) { f.holdSequence = true; }},
    {"HoldsSequenceAnswersNextBit", [](CPanelSim::Faults& f) {
         f.holdSequence = true;
         f.answerNextBit = true;
     }},
    // A frame it takes for a repeat is answered with its last answer again.
    {"HoldsSequenceRepeatsLastAnswer", [](CPanelSim::Faults& f) {
         f.holdSequence = true;
         f.repeatAnswersLast = true;
     }},
    {"HoldsSequenceRepeatsLastAnswerNextBit", [](CPanelSim::Faults& f) {
         f.holdSequence = true;
         f.answerNextBit = true;
         f.repeatAnswersLast = true;
     }},
    // Each station knows repeats by a bit of its own.
    {"HoldsSequencePerStation", [](CPanelSim::Faults& f) {
         f.holdSequence = true;
         f.holdSequencePerStation = true;
     }},
    {"HoldsSequencePerStationAnswersNextBit", [](CPanelSim::Faults& f) {
         f.holdSequence = true;
         f.holdSequencePerStation = true;
         f.answerNextBit = true;
     }},
    // What a reply names of itself: the station it comes from (station 0,
    // or the main panel for every station of its bus), the memory it holds
    // (programming memory read is answered with the RAM kind byte; the live
    // state's RAM reads take RAM replies alone), the bytes it carries.
    {"AnswersFromStationZero", [](CPanelSim::Faults& f) { f.answerFrom = 0; }},
    {"AnswersFromMainPanel", [](CPanelSim::Faults& f) { f.answerFrom = 0x01; }},
    {"MemoryAnsweredAsRam", [](CPanelSim::Faults& f) { f.readsAnsweredAs = CommandCode::DataRam; }},
    {"CountBitsClear", [](CPanelSim::Faults& f) { f.countBitsClear = true; }},
    // All of that on a panel that answers what it takes for a repeat with
    // its last answer again: nothing but the place a reply echoes tells the
    // probe's answer from it.
    {"RepeatsLastAnswerNamingNothing", [](CPanelSim::Faults& f) {
         f.holdSequence = true;
         f.repeatAnswersLast = true;
         f.answerFrom = 0;
         f.readsAnsweredAs = CommandCode::DataRam;
         f.countBitsClear = true;
     }},
};

struct Hold {
    const char* name;
    bool pastGiveUp;
};
const Hold Holds[] = {{"PastFirstWait", false}, {"PastGiveUp", true}};

class HeldAnswer;

// One kind of request: the command that sends it, which of the requests the
// panel received is the one to hold, the command that follows, and what both
// must leave behind.
struct Kind {
    const char* name;
    std::function<void(HeldAnswer&)> prepare;
    // The command whose request the panel holds. Connect kinds run it on the
    // fresh connection themselves.
    std::function<bool(HeldAnswer&)> first;
    bool connects;
    std::function<bool(const Bytes& frame)> held;
    // The command after it, and the checks of what the program and the panel
    // hold then.
    std::function<void(HeldAnswer&)> next;
    // Further faults of the line, armed with the hold (which they may
    // change).
    std::function<void(CPanelSim::Faults&, int heldIndex, const Line&, const Hold&)> moreFaults;
    // A command to another station than the held one (none: the keypad
    // group's).
    std::function<void(HeldAnswer&)> elsewhere = nullptr;
    // The fault meets the command after the first (where it is armed).
    bool faultInNext = false;
};

using Case = std::tuple<Kind, Line, Hold, Panel>;

class HeldAnswer : public LiveFixture, public ::testing::WithParamInterface<Case> {
public:
    // What the kinds of request use of the fixture.
    using LiveFixture::addEvents;
    using LiveFixture::eventsWritten;
    using LiveFixture::BlockAddress;
    using LiveFixture::EventRing;
    using LiveFixture::heldBlock;
    using LiveFixture::heldEvents;
    using LiveFixture::item;
    using LiveFixture::panelBlock;
    using LiveFixture::panelBlockText;
    using LiveFixture::panelEvents;
    using LiveFixture::state;
    using LiveFixture::useCompactEventRing;
    using PanelFixture::configure;
    using PanelFixture::gestor;
    using PanelFixture::panel;
    using PanelFixture::probes;

    void SetUp() override
    {
        LiveFixture::SetUp();
        std::get<3>(GetParam()).set(panel.faults());
        // The bus beside the main panel: the keypad group's own station, and
        // an expander.
        ASSERT_TRUE(gestor->addComponent("KXE8", "1", "10")) << gestor->getLastError();
        keypadStation = panel.addComponent(0x21);
        expanderStation = panel.addComponent(0x10);
        makeBlock(BlockName);
        main().getRootGroup().addSubgroup(&block);
        gestor->rebuildTree();
        panel.faults().lateReplyGapMs = 100;
    }
    const Kind& kind() const { return std::get<0>(GetParam()); }
    const Line& line() const { return std::get<1>(GetParam()); }
    const Hold& hold() const { return std::get<2>(GetParam()); }

    TreeItemId blockItem() const { return item({BlockName}); }

    // A group of a station of its own: its tree item, and the station's
    // index in the panel.
    struct StationGroup {
        TreeItemId item;
        CGrup* group;
        int station;
    };
    StationGroup keypadGroup()
    {
        return {item({"Keypad"}), groupById(main(), "teclat"), keypadStation};
    }
    StationGroup expanderGroup()
    {
        CModel* expander = gestor->installation.getComponent(0);
        return {tree.path({expander->getDescr(), "Expander"}), groupById(*expander, "expansio"), expanderStation};
    }
    // The station's bytes of the group's codes turn over at every call, so
    // that only a fresh read shows them; the group is received and must hold
    // them.
    bool receiveStationGroup(const StationGroup& g)
    {
        stationTurn ^= 1;
        for (int k = 0; k < g.group->getCodeCount(); ++k) {
            CCodi* code = g.group->getCode(k);
            panel.writeEeprom(eepromAddress(code), Bytes(static_cast<size_t>(code->updateSize()),
                                                         static_cast<unsigned char>((stationTurn + k) & 1)),
                              g.station);
        }
        if (!gestor->receive(g.item))
            return false;
        for (int k = 0; k < g.group->getCodeCount(); ++k)
            EXPECT_EQ(hex(bytesOf(g.group->getCode(k))), hex(panelBytes(g.group->getCode(k), g.station)))
                << g.group->getCode(k)->getDescr();
        return true;
    }
    void expectStationGroupReceived(const StationGroup& g)
    {
        EXPECT_TRUE(receiveStationGroup(g)) << gestor->getLastError();
    }
    int keypadStation = 0;
    int expanderStation = 0;
    int stationTurn = 0;

    // The block as the panel holds it now, received and verified.
    void expectBlockReceived(int first)
    {
        panelBlock(first);
        ASSERT_TRUE(gestor->receive(blockItem())) << gestor->getLastError();
        EXPECT_EQ(heldBlock(), panelBlockText());
    }

    // The block's codes set to values counting up from first.
    void holdBlockValues(int first)
    {
        for (size_t k = 0; k < blockCodes.size(); ++k)
            blockCodes[k]->setValue(intToString(first + static_cast<int>(k)));
    }
    std::string blockValuesText(int first) const
    {
        std::string text;
        for (int k = 0; k < BlockCodes; ++k)
            text += hex(Bytes{static_cast<unsigned char>(first + k)});
        return text;
    }

    CFlashGrup& phoneBook() { return *main().getFlashGroup(0); }
    int phoneBookStart() { return hexToInt(phoneBook().getAddrBase()) * FlashBlockBytes; }
    int phoneBookLength() { return phoneBook().getBytesPerElement() * phoneBook().getElementCount(); }
    Bytes heldPhoneBook()
    {
        Bytes bytes;
        for (int e = 0; e < phoneBook().getElementCount(); ++e)
            bytes.insert(bytes.end(), phoneBook().getElementData(e),
                         phoneBook().getElementData(e) + phoneBook().getBytesPerElement());
        return bytes;
    }
    void panelPhoneBook(int first)
    {
        Bytes bytes(static_cast<size_t>(phoneBookLength()));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(first + i * 3);
        panel.writeFlash(phoneBookStart(), bytes);
    }

    // A group of codes known only by their keypad address, as the keypad bar
    // makes one for each address typed.
    struct KeypadGroup {
        CGrup group;
        std::vector<std::unique_ptr<CCodi>> codes;
    };
    static std::unique_ptr<KeypadGroup> keypadGroup(const std::vector<std::pair<std::string, std::string>>& codes)
    {
        auto made = std::make_unique<KeypadGroup>();
        for (const auto& [address, value] : codes) {
            made->codes.push_back(std::make_unique<CCodi>());
            made->codes.back()->setKpAddress(address);
            made->codes.back()->setValue(value);
            made->group.addCode(made->codes.back().get());
        }
        return made;
    }
    // Keypad addresses 0070 to 007F lie at 0210, 0220 ... as four-digit
    // codes: close together, so that one taken for another would write its
    // neighbour.
    static int keypadPlace(int keypad) { return 0x0210 + 0x10 * (keypad - 0x70); }
    void placeKeypadCodes()
    {
        for (int keypad = 0x70; keypad < 0x80; ++keypad)
            panel.setDescriptor(keypad, 0x18 | 0x02, static_cast<unsigned char>(keypadPlace(keypad) & 0xFF));
    }

    static Bytes statusOf(unsigned char value) { return Bytes(10, value); }

    // The panel's programming and flash, to tell afterwards where bytes were
    // written.
    struct Image {
        Bytes eeprom;
        Bytes flash;
    };
    Image image() const
    {
        const CPanelSim::Memory memory = panel.memory(0);
        return {memory.eeprom, memory.flash};
    }
    void expectWrittenOnlyAt(const Image& before, const std::set<int>& eepromPlaces, const std::set<int>& flashPlaces)
    {
        const Image after = image();
        for (size_t i = 0; i < after.eeprom.size(); ++i)
            if (after.eeprom[i] != before.eeprom[i])
                EXPECT_TRUE(eepromPlaces.count(static_cast<int>(i))) << "a byte written at " << intToHexString(i);
        for (size_t i = 0; i < after.flash.size(); ++i)
            if (after.flash[i] != before.flash[i])
                EXPECT_TRUE(flashPlaces.count(static_cast<int>(i))) << "a flash byte written at " << intToHexString(i);
    }
    std::set<int> blockPlaces() const
    {
        std::set<int> places;
        for (int k = 0; k < BlockCodes; ++k)
            places.insert(BlockAddress + k * BlockStride);
        return places;
    }
    std::set<int> keypadPlaces(std::initializer_list<int> keypads) const
    {
        std::set<int> places;
        for (int keypad : keypads)
            places.insert({keypadPlace(keypad), keypadPlace(keypad) + 1});
        return places;
    }

    // A failed command says why in the line's own words.
    void expectLineError() const
    {
        const std::string& error = gestor->getLastError();
        EXPECT_TRUE(error.find("No response") != std::string::npos || error.find("Timeout") != std::string::npos)
            << error;
    }

    // Which of the requests the first command sends is the one to hold: the
    // command is run once on a good line and the requests counted.
    int heldIndex()
    {
        configure(line().type);
        panel.clearReceived();
        if (kind().connects) {
            EXPECT_TRUE(kind().first(*this)) << gestor->getLastError();
        } else {
            EXPECT_TRUE(gestor->connect()) << gestor->getLastError();
            panel.clearReceived();
            EXPECT_TRUE(kind().first(*this)) << gestor->getLastError();
        }
        EXPECT_EQ(probes(), 0) << "a clean line was probed";
        int index = -1;
        int good = 0;
        for (const CPanelSim::Received& r : panel.received()) {
            if (!r.crcGood || r.bytes.size() < 6 || Frame::isBroadcast(r.bytes[1]))
                continue;
            if (index < 0 && kind().held(r.bytes))
                index = good;
            ++good;
        }
        EXPECT_TRUE(gestor->disconnect()) << gestor->getLastError();
        return index;
    }

    // The same command on a fresh connection whose panel holds that request.
    bool firstWithTheAnswerHeld(int index)
    {
        configure(line().type);
        if (!kind().connects && !gestor->connect()) {
            ADD_FAILURE() << gestor->getLastError();
            return false;
        }
        // The run that counted the requests read what the panel held.
        kind().prepare(*this);
        CPanelSim::Faults& faults = panel.faults();
        if (hold().pastGiveUp) {
            faults.holdAnswers = 1;
            faults.holdAnswersAfter = index;
        } else {
            faults.lateAnswer = 1;
            faults.lateAnswerAfter = index;
            faults.lateAnswerMs = line().pastFirstWaitMs;
        }
        if (kind().moreFaults)
            kind().moreFaults(faults, index, line(), hold());
        panel.clearReceived();
        return kind().first(*this);
    }

    bool repeated() const
    {
        for (const CPanelSim::Received& r : panel.received())
            if (r.crcGood && r.bytes.size() >= 6 && r.bytes[0] == FrameStart::Repeat)
                return true;
        return false;
    }
};

// Reads: the command gives the panel's values, a read straight after too.
const Kind MemoryRead{
    "MemoryRead",
    [](HeldAnswer& t) { t.panelBlock(1); },
    [](HeldAnswer& t) {
        const bool received = t.gestor->receive(t.blockItem());
        if (received)
            EXPECT_EQ(t.heldBlock(), t.panelBlockText()) << "the late block itself";
        return received;
    },
    false,
    [](const Bytes& f) { return f[3] == CommandCode::Read && (f[4] & 0x3F) == (HeldAnswer::BlockAddress >> 8); },
    [](HeldAnswer& t) {
        t.panelBlock(40);
        ASSERT_TRUE(t.gestor->receive(t.blockItem())) << t.gestor->getLastError();
        EXPECT_EQ(t.heldBlock(), t.panelBlockText());
        EXPECT_TRUE(t.gestor->verify(t.blockItem())) << t.gestor->getLastError();
    },
    nullptr};

// The same with a panel that also sends one reply of the late answer twice.
const Kind MemoryReadReplyTwice{
    "MemoryReadReplyTwice", MemoryRead.prepare, MemoryRead.first, false, MemoryRead.held, MemoryRead.next,
    [](CPanelSim::Faults& f, int, const Line&, const Hold&) { f.firstReplyTwice = 1; }};

const Kind FlashRead{
    "FlashRead",
    [](HeldAnswer& t) { t.panelPhoneBook(1); },
    [](HeldAnswer& t) { return t.gestor->receive(t.item({"Phone book"})); },
    false,
    [](const Bytes& f) { return f[3] == CommandCode::ReadFlash; },
    [](HeldAnswer& t) {
        t.panelPhoneBook(50);
        ASSERT_TRUE(t.gestor->receive(t.item({"Phone book"}))) << t.gestor->getLastError();
        EXPECT_EQ(t.heldPhoneBook(), t.panel.readFlash(t.phoneBookStart(), t.phoneBookLength()));
        EXPECT_TRUE(t.gestor->verify(t.item({"Phone book"}))) << t.gestor->getLastError();
        // One byte of the panel's phone book changes: Verify says so.
        t.panel.writeFlash(t.phoneBookStart() + 2, {0xEE});
        EXPECT_FALSE(t.gestor->verify(t.item({"Phone book"})));
        EXPECT_EQ(t.gestor->getLastError().find("Diferences verifying code 0"), 0u) << t.gestor->getLastError();
    },
    nullptr};

// The keypad bar: a look-up of one address, then a value sent to another.
const Kind LookUp{
    "LookUp",
    [](HeldAnswer& t) {
        t.placeKeypadCodes();
        t.panel.writeEeprom(HeldAnswer::keypadPlace(0x71), {0x42, 0x42});
    },
    [](HeldAnswer& t) {
        auto bar = HeldAnswer::keypadGroup({{"0071", ""}});
        return t.gestor->receiveGroup(&bar->group);
    },
    false,
    [](const Bytes& f) { return f[3] == CommandCode::ResolveAddress; },
    [](HeldAnswer& t) {
        const auto before = t.image();
        auto bar = HeldAnswer::keypadGroup({{"0075", "7777"}});
        ASSERT_TRUE(t.gestor->sendGroup(&bar->group)) << t.gestor->getLastError();
        EXPECT_EQ(t.panel.readEeprom(HeldAnswer::keypadPlace(0x75), 2), (Bytes{0x77, 0x77}));
        t.expectWrittenOnlyAt(before, t.keypadPlaces({0x75}), {});
        auto asked = HeldAnswer::keypadGroup({{"0071", ""}});
        ASSERT_TRUE(t.gestor->receiveGroup(&asked->group)) << t.gestor->getLastError();
        EXPECT_EQ(asked->codes[0]->getValue(), "4242");
    },
    nullptr};

// Three codes looked up back to back in one Send, the first answered late.
const Kind LookUpsOfOneSend{
    "LookUpsOfOneSend",
    [](HeldAnswer& t) { t.placeKeypadCodes(); },
    [](HeldAnswer& t) {
        const auto before = t.image();
        auto bar = HeldAnswer::keypadGroup({{"0077", "1111"}, {"0078", "2222"}, {"0079", "3333"}});
        const bool sent = t.gestor->sendGroup(&bar->group);
        t.expectWrittenOnlyAt(before, t.keypadPlaces({0x77, 0x78, 0x79}), {});
        return sent;
    },
    false,
    [](const Bytes& f) { return f[3] == CommandCode::ResolveAddress; },
    [](HeldAnswer& t) {
        auto bar = HeldAnswer::keypadGroup({{"0077", "1111"}, {"0078", "2222"}, {"0079", "3333"}});
        ASSERT_TRUE(t.gestor->sendGroup(&bar->group)) << t.gestor->getLastError();
        EXPECT_EQ(t.panel.readEeprom(HeldAnswer::keypadPlace(0x77), 2), (Bytes{0x11, 0x11}));
        EXPECT_EQ(t.panel.readEeprom(HeldAnswer::keypadPlace(0x78), 2), (Bytes{0x22, 0x22}));
        EXPECT_EQ(t.panel.readEeprom(HeldAnswer::keypadPlace(0x79), 2), (Bytes{0x33, 0x33}));
    },
    nullptr};

const Kind StateRequest{
    "StateRequest",
    [](HeldAnswer& t) { t.panel.setStatusBlock(HeldAnswer::statusOf(0x11)); },
    [](HeldAnswer& t) { return t.gestor->receive(t.item({"State", "General"})); },
    false,
    [](const Bytes& f) { return f[3] == CommandCode::RemoteCommand && f[4] == RemoteCode::StateRequest; },
    [](HeldAnswer& t) {
        t.panel.setStatusBlock(HeldAnswer::statusOf(0x22));
        ASSERT_TRUE(t.gestor->receive(t.item({"State", "General"}))) << t.gestor->getLastError();
        EXPECT_EQ(t.state().getAreaState(), 0x22) << "the state the panel holds now";
    },
    nullptr};

// Connect: its login, and the clock it sets.
const Kind Login{
    "Login",
    [](HeldAnswer& t) { t.panelBlock(1); },
    [](HeldAnswer& t) { return t.gestor->connect(); },
    true,
    [](const Bytes& f) { return f[3] == CommandCode::Login; },
    [](HeldAnswer& t) {
        if (!t.gestor->isConnected()) {
            // Connect again, as the installer does after "No response": a
            // connection of its own, whose line no longer stalls.
            t.panel.resetLine();
            t.configure(t.line().type);
            ASSERT_TRUE(t.gestor->connect()) << t.gestor->getLastError();
        }
        t.panelBlock(40);
        ASSERT_TRUE(t.gestor->receive(t.blockItem())) << t.gestor->getLastError();
        EXPECT_EQ(t.heldBlock(), t.panelBlockText());
    },
    nullptr};

const Kind Clock{
    "Clock", Login.prepare, Login.first, true,
    [](const Bytes& f) { return f[3] == CommandCode::DataRam && f[5] == RamAddress::DateTime; }, Login.next,
    nullptr};

const Kind EventChunk{
    "EventChunk",
    [](HeldAnswer& t) { t.useCompactEventRing(); },
    [](HeldAnswer& t) { return t.gestor->receive(t.item({"Events"})); },
    false,
    [](const Bytes& f) { return f[3] == CommandCode::Read && (f[4] & 0x3F) == (HeldAnswer::EventRing >> 8); },
    [](HeldAnswer& t) {
        t.addEvents(t.eventsWritten, t.eventsWritten + 6);
        ASSERT_TRUE(t.gestor->receive(t.item({"Events"}))) << t.gestor->getLastError();
        EXPECT_EQ(t.heldEvents(), t.panelEvents());
    },
    nullptr};

// A block written on a line that loses one write. Past the first wait: the
// panel is that slow on every request, so that each write goes out twice
// and the ACK of a repeat comes while the next write waits for its own.
// Past the last wait: the first write is answered only once the Send has
// failed, while the next Send's first write, lost, waits for its ACK. Only
// a write's own ACK may say it was carried out.
const Kind WriteAck{
    "WriteAck",
    [](HeldAnswer& t) {
        // The panel holds other values than those sent, so that a write
        // lost shows.
        t.panelBlock(1);
        t.holdBlockValues(60);
    },
    [](HeldAnswer& t) {
        const auto before = t.image();
        const bool sent = t.gestor->send(t.blockItem());
        t.expectWrittenOnlyAt(before, t.blockPlaces(), {});
        if (sent)
            EXPECT_EQ(t.panelBlockText(), t.blockValuesText(60)) << "a Send that succeeds wrote every value";
        return sent;
    },
    false,
    [](const Bytes& f) { return f[3] == CommandCode::DataEeprom; },
    [](HeldAnswer& t) {
        t.holdBlockValues(90);
        ASSERT_TRUE(t.gestor->send(t.blockItem())) << t.gestor->getLastError();
        EXPECT_EQ(t.panelBlockText(), t.blockValuesText(90));
    },
    [](CPanelSim::Faults& f, int index, const Line& line, const Hold& hold) {
        f.silence = 1;
        if (hold.pastGiveUp) {
            // The write's four transmissions are answered once the Send has
            // failed; the next request is lost.
            f.silenceAfter = index + CProtocol::Transmissions;
            return;
        }
        f.lateAnswer = 0;
        f.delayMs = line.pastFirstWaitMs;
        // The write and its repeat are answered; the write after them is
        // lost once.
        f.silenceAfter = index + 2;
    }};

// The same with a panel that knows a repeat by its sequence bit alone.
const Kind WriteAckHeldSequence{
    "WriteAckHeldSequence", WriteAck.prepare, WriteAck.first, false, WriteAck.held, WriteAck.next,
    [](CPanelSim::Faults& f, int index, const Line& line, const Hold& hold) {
        WriteAck.moreFaults(f, index, line, hold);
        f.holdSequence = true;
    }};

// A write late once past the first wait, so that it goes out twice and the
// ACK of its repeat is still on its way while the next write, lost, waits
// for its own.
const Kind WriteAckLateOnce{
    "WriteAckLateOnce", WriteAck.prepare, WriteAck.first, false, WriteAck.held, WriteAck.next,
    [](CPanelSim::Faults& f, int index, const Line& line, const Hold& hold) {
        if (hold.pastGiveUp) {
            WriteAck.moreFaults(f, index, line, hold);
            return;
        }
        f.silence = 1;
        f.silenceAfter = index + 2;
        // The ACK of the repeat comes while the next write is on the line.
        f.lateAckGapMs = line.pastFirstWaitMs / 4;
    }};

// A panel that acknowledges the last write of a Send twice, the second ACK
// a tenth of a second after the first, while the first write of the next
// Send is lost on the line: only that write's own ACK may say it was
// carried out. Armed where the ACK's bit tells which frame it acknowledges
// (a panel that knows repeats by the bit, learnt from the ACKs before);
// elsewhere the write is late as in WriteAck.
const Kind WriteAckedTwice{
    "WriteAckedTwice", WriteAck.prepare, WriteAck.first, false, WriteAck.held, WriteAck.next,
    [](CPanelSim::Faults& f, int index, const Line& line, const Hold& hold) {
        if (!f.holdSequence) {
            WriteAck.moreFaults(f, index, line, hold);
            return;
        }
        constexpr int WritesOfTheBlock = 5;
        f.holdAnswers = 0;
        f.lateAnswer = 0;
        f.ackTwice = 1;
        f.ackTwiceAfter = WritesOfTheBlock - 1;
        f.silence = 1;
        f.silenceAfter = index + WritesOfTheBlock;
    },
    nullptr, true};

// Reads at stations that answer no read of the clock's RAM: the keypad
// group's, an expander's, and a main panel that ignores or refuses them.
const Kind KeypadGroupRead{
    "KeypadGroupRead",
    [](HeldAnswer&) {},
    [](HeldAnswer& t) { return t.receiveStationGroup(t.keypadGroup()); },
    false,
    [](const Bytes& f) { return f[3] == CommandCode::Read && (f[1] & StationAddress::Mask) == 0x21; },
    [](HeldAnswer& t) { t.expectStationGroupReceived(t.keypadGroup()); },
    [](CPanelSim::Faults& f, int, const Line&, const Hold&) { f.stationsIgnoreClockReads = true; },
    [](HeldAnswer& t) { t.expectBlockReceived(70); }};

const Kind ExpanderRead{
    "ExpanderRead",
    [](HeldAnswer&) {},
    [](HeldAnswer& t) { return t.receiveStationGroup(t.expanderGroup()); },
    false,
    [](const Bytes& f) { return f[3] == CommandCode::Read && (f[1] & StationAddress::Mask) == 0x10; },
    [](HeldAnswer& t) { t.expectStationGroupReceived(t.expanderGroup()); },
    [](CPanelSim::Faults& f, int, const Line&, const Hold&) { f.stationsIgnoreClockReads = true; },
    [](HeldAnswer& t) { t.expectBlockReceived(70); }};

const Kind MemoryReadNoClockRead{
    "MemoryReadNoClockRead", MemoryRead.prepare, MemoryRead.first, false, MemoryRead.held, MemoryRead.next,
    [](CPanelSim::Faults& f, int, const Line&, const Hold&) { f.mainIgnoresClockReads = true; }};

const Kind MemoryReadClockReadRefused{
    "MemoryReadClockReadRefused", MemoryRead.prepare, MemoryRead.first, false, MemoryRead.held, MemoryRead.next,
    [](CPanelSim::Faults& f, int, const Line&, const Hold&) { f.mainRefusesClockReads = true; }};

// What a held line lets go comes as a trickle, a frame at a time.
const Kind MemoryReadTrickle{
    "MemoryReadTrickle", MemoryRead.prepare, MemoryRead.first, false, MemoryRead.held, MemoryRead.next,
    [](CPanelSim::Faults& f, int, const Line& line, const Hold&) { f.trickleMs = line.pastFirstWaitMs / 4; }};

// The keep-alive of the slow tick, on a panel that answers no read of the
// clock's RAM: the next tick's ping, not a probe, tells the line is alive,
// and resets the count of failed ticks.
const Kind KeepAlive{
    "KeepAlive",
    [](HeldAnswer&) {},
    [](HeldAnswer& t) {
        EXPECT_TRUE(t.gestor->onPollTimer()) << t.gestor->getLastError();
        return t.gestor->protocol.getPollFailures() == 0;
    },
    false,
    [](const Bytes& f) { return f[3] == CommandCode::Ping; },
    [](HeldAnswer& t) {
        const int probesBefore = t.probes();
        ASSERT_TRUE(t.gestor->onPollTimer()) << t.gestor->getLastError();
        EXPECT_EQ(t.gestor->protocol.getPollFailures(), 0) << t.gestor->getLastError();
        EXPECT_EQ(t.probes(), probesBefore) << "a keep-alive was replaced by a probe";
        EXPECT_TRUE(t.gestor->isConnected());
    },
    [](CPanelSim::Faults& f, int, const Line&, const Hold&) { f.mainIgnoresClockReads = true; }};

const Kind Kinds[] = {MemoryRead,      MemoryReadReplyTwice,  FlashRead,         LookUp,
                      LookUpsOfOneSend, StateRequest,         Login,             Clock,
                      EventChunk,      WriteAck,              WriteAckHeldSequence, WriteAckLateOnce, WriteAckedTwice,
                      KeypadGroupRead, ExpanderRead,          MemoryReadNoClockRead, MemoryReadClockReadRefused,
                      MemoryReadTrickle, KeepAlive};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name + std::get<2>(info.param).name +
           std::get<3>(info.param).name;
}

TEST_P(HeldAnswer, NothingAnsweredForOneRequestIsTakenByAnother)
{
    kind().prepare(*this);
    const int index = heldIndex();
    ASSERT_GE(index, 0) << "the command never sent the request";

    const bool firstDone = firstWithTheAnswerHeld(index);
    const bool faultInNext = kind().faultInNext && panel.faults().holdSequence;
    if (!faultInNext)
        EXPECT_TRUE(repeated()) << "the panel was not late";
    if (!hold().pastGiveUp)
        EXPECT_TRUE(firstDone) << "a panel late past the first wait only is read: " << gestor->getLastError();
    else if (!firstDone)
        expectLineError();
    // One stall costs only the commands it stalls: three more to the same
    // station, and one to another, work.
    for (int command = 0; command < 3 && !HasFatalFailure(); ++command)
        kind().next(*this);
    if (HasFatalFailure())
        return;
    if (faultInNext)
        EXPECT_TRUE(repeated()) << "the write after the one acknowledged twice was not lost";
    if (kind().elsewhere)
        kind().elsewhere(*this);
    else
        expectStationGroupReceived(keypadGroup());
}

INSTANTIATE_TEST_SUITE_P(EveryRequest, HeldAnswer,
                         ::testing::Combine(::testing::ValuesIn(Kinds), ::testing::ValuesIn(Lines),
                                            ::testing::ValuesIn(Holds), ::testing::ValuesIn(Panels)),
                         caseName);

} // namespace

namespace {

// A panel gone silent without closing the line, as a GPRS line or a panel
// switched off behind a converter does, while another station on the bus
// broadcasts every 2.5 s: the command that meets the silence, and the next,
// fail within what one request takes, and three keep-alive ticks tell the
// connection lost within their period and a ping each, the broadcasts
// notwithstanding.
class SilentPanel : public LiveFixture, public ::testing::WithParamInterface<Line> {};

TEST_P(SilentPanel, IsToldLostWithinThreeKeepAliveTicksWhateverElseTheBusCarries)
{
    configure(GetParam().type);
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    panel.faults().silence = 1000000;
    panel.faults().broadcastEveryMs = 2500;
    const int ack = gestor->link.getAckTimeout() + 2 * gestor->link.getPollStep();
    // All the transmissions of a request, and the reply wait of a read.
    const int64_t request = CProtocol::Transmissions * ack + gestor->link.getReplyTimeout();

    for (int command = 0; command < 2; ++command) {
        const int64_t before = clock.now();
        EXPECT_FALSE(gestor->receive(item({"System"})));
        EXPECT_EQ(gestor->getLastError(), "No response");
        // Each read of the group asked once, and the line brought back
        // before the second command's.
        EXPECT_LE(clock.now() - before, 2 * request) << "command " << command;
    }

    const int64_t start = clock.now();
    int ticks = 0;
    bool open = true;
    while (open && ticks < 10) {
        clock.sleep(CProtocol::PollTimerPeriod);
        open = gestor->onPollTimer();
        ++ticks;
    }
    EXPECT_FALSE(open);
    EXPECT_FALSE(gestor->isConnected());
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(gestor->getLastError(), "Connection lost");
    EXPECT_LE(clock.now() - start, 3 * (CProtocol::PollTimerPeriod + CProtocol::Transmissions * ack) + 1000);
}

INSTANTIATE_TEST_SUITE_P(EveryLine, SilentPanel, ::testing::ValuesIn(Lines),
                         [](const ::testing::TestParamInfo<Line>& info) { return std::string(info.param.name); });

} // namespace
