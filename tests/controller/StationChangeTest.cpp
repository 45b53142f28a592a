// Sessions that go from one station of the bus to another: the main panel,
// its keypad group's station and an expander. A panel whose stations each
// keep a sequence bit of their own takes a frame carrying the bit a station
// holds for a repeat, acknowledges it and does not carry it out; a panel
// whose ACKs carry the bit of the frame they acknowledge may send a second
// ACK of one write while the next is lost. Whatever the program reports
// sent, the panel holds. And a station brought back after a stall is read
// only where its model lists its memory, the station that was added while
// connected too.

#include "tests/controller/LiveFixture.h"

#include "model/CGrup.h"

#include <functional>
#include <random>
#include <set>

namespace {

using Bytes = std::vector<unsigned char>;

struct Line {
    const char* name;
    int type;
};
const Line Lines[] = {{"TcpIp", ConnectionType::TCPIP}, {"Local", ConnectionType::Local}};

class StationFixture : public LiveFixture {
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        ASSERT_TRUE(gestor->addComponent("KXE8", "1", "10")) << gestor->getLastError();
        keypadStation = panel.addComponent(0x21);
        expanderStation = panel.addComponent(0x10);
        gestor->rebuildTree();
    }

    // A group with the station that keeps it and its tree item.
    struct Station {
        const char* name;
        CGrup* group;
        int station;
        TreeItemId item;
    };
    std::vector<Station> stations()
    {
        CModel* expander = gestor->installation.getComponent(0);
        return {{"main panel", main().getRootGroup().getSubgroup(0), 0, item({"System"})},
                {"keypad group", groupById(main(), "teclat"), keypadStation, item({"Keypad"})},
                {"expander", groupById(*expander, "expansio"), expanderStation,
                 tree.path({expander->getDescr(), "Expander"})}};
    }

    // The panel's bytes of every code of the group become others than the
    // program holds, so that a write not carried out shows.
    void scramble(const Station& s)
    {
        for (int k = 0; k < s.group->getCodeCount(); ++k) {
            CCodi* code = s.group->getCode(k);
            Bytes bytes = bytesOf(code);
            for (unsigned char& b : bytes)
                b = static_cast<unsigned char>(~b);
            if (code->getMemory() == CCodi::MemoryRam)
                panel.writeRam(eepromAddress(code), bytes, s.station);
            else
                panel.writeEeprom(eepromAddress(code), bytes, s.station);
        }
    }
    void expectHeld(const Station& s, const std::string& context)
    {
        for (int k = 0; k < s.group->getCodeCount(); ++k)
            EXPECT_EQ(hex(panelBytes(s.group->getCode(k), s.station)), hex(bytesOf(s.group->getCode(k))))
                << context << ": " << s.name << ", code " << s.group->getCode(k)->getDescr()
                << " reported sent and not carried out";
    }

    int keypadStation = 0;
    int expanderStation = 0;
};

// The panels whose stations each keep their own bit, with either answer bit.
struct PerStationPanel {
    const char* name;
    bool answerNextBit;
};
const PerStationPanel PerStationPanels[] = {{"AnswersRequestBit", false}, {"AnswersNextBit", true}};

class StationChange : public StationFixture,
                      public ::testing::WithParamInterface<std::tuple<Line, PerStationPanel>> {};

TEST_P(StationChange, EveryWriteReportedSentIsCarriedOut)
{
    const Line& line = std::get<0>(GetParam());
    CPanelSim::Faults& faults = panel.faults();
    faults.holdSequence = true;
    faults.holdSequencePerStation = true;
    faults.answerNextBit = std::get<1>(GetParam()).answerNextBit;
    configure(line.type);
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    const std::vector<Station> all = stations();
    for (const Station& s : all)
        ASSERT_TRUE(gestor->send(s.item)) << s.name << ": " << gestor->getLastError();

    // Random sessions of six commands, the same every run.
    std::mt19937 random(20261215);
    for (int session = 0; session < 12 && !HasFailure(); ++session) {
        std::string context = "session " + std::to_string(session) + ":";
        for (int command = 0; command < 6; ++command) {
            const Station& s = all[random() % all.size()];
            switch (random() % 3) {
            case 0:
                context += std::string(" Send ") + s.name;
                scramble(s);
                EXPECT_TRUE(gestor->send(s.item)) << context << ": " << gestor->getLastError();
                expectHeld(s, context);
                break;
            case 1:
                context += std::string(" Receive ") + s.name;
                EXPECT_TRUE(gestor->receive(s.item)) << context << ": " << gestor->getLastError();
                break;
            default:
                context += std::string(" Verify ") + s.name;
                EXPECT_TRUE(gestor->verify(s.item)) << context << ": " << gestor->getLastError();
                break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, StationChange,
                         ::testing::Combine(::testing::ValuesIn(Lines), ::testing::ValuesIn(PerStationPanels)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// A panel whose ACKs carry the bit of the frame they acknowledge (or its
// inverse) acknowledges one write of a Send twice, the second ACK a tenth of
// a second after the first, while the next write is lost on the line: three
// times, each after two clean Sends. The second ACK is never taken for the
// lost write's, so no Send reports a write the panel lacks, the first
// failed Send notwithstanding.
struct AckBitPanel {
    const char* name;
    bool answerNextBit;
};
const AckBitPanel AckBitPanels[] = {{"AckCarriesFrameBit", false}, {"AckCarriesNextBit", true}};

class SecondAck : public StationFixture, public ::testing::WithParamInterface<std::tuple<Line, AckBitPanel>> {};

TEST_P(SecondAck, IsNeverTakenForTheNextWritesOwn)
{
    const Line& line = std::get<0>(GetParam());
    panel.faults().holdSequence = true;
    panel.faults().answerNextBit = std::get<1>(GetParam()).answerNextBit;
    configure(line.type);
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    const Station system = stations().front();
    ASSERT_GE(system.group->getCodeCount(), 3);

    for (int episode = 0; episode < 3; ++episode) {
        const std::string context = "episode " + std::to_string(episode);
        for (int clean = 0; clean < 2; ++clean) {
            scramble(system);
            ASSERT_TRUE(gestor->send(system.item)) << context << ": " << gestor->getLastError();
            expectHeld(system, context + ", clean Send");
        }
        scramble(system);
        panel.clearReceived();
        CPanelSim::Faults& faults = panel.faults();
        faults.ackTwice = 1;
        faults.ackTwiceAfter = 1;
        // The write after the one acknowledged twice is lost at every
        // transmission: the Send fails, and nothing of it may count later.
        faults.silence = CProtocol::Transmissions;
        faults.silenceAfter = 2;
        const bool sent = gestor->send(system.item);
        EXPECT_EQ(faults.silence, 0) << "no write was lost";
        EXPECT_EQ(faults.ackTwice, 0) << "no write was acknowledged twice";
        if (sent)
            expectHeld(system, context + ", Send meeting the second ACK");
        else
            EXPECT_EQ(gestor->getLastError(), "No response");
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, SecondAck,
                         ::testing::Combine(::testing::ValuesIn(Lines), ::testing::ValuesIn(AckBitPanels)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// After a request left unanswered, the station is read to bring the line
// back: only at bytes its own model lists, for the main panel (whatever
// component at an address that names no station the installation holds),
// the keypad group's station, and an expander added while connected, on a
// panel whose stations answer no read of the clock's RAM.
class ProbePlaces : public StationFixture, public ::testing::WithParamInterface<Line> {
protected:
    // The bytes the model lists for the group's station: every byte of every
    // code of the groups kept there.
    std::set<std::pair<bool, int>> listedBytes(const CModel& component, const std::string& station) const
    {
        std::set<std::pair<bool, int>> bytes;
        for (int g = 0; g < component.getGroupCount(); ++g) {
            const CGrup* group = component.getGroup(g);
            const std::string& at = group->hasBusDir() ? group->getBusDir() : component.getBusDir();
            if (hexToInt(at) != hexToInt(station))
                continue;
            for (int k = 0; k < group->getCodeCount(); ++k) {
                CCodi* code = group->getCode(k);
                for (int b = 0; b < code->updateSize(); ++b)
                    bytes.insert({code->getMemory() == CCodi::MemoryRam, eepromAddress(code) + b});
            }
        }
        return bytes;
    }
    // Every read the panel received at the station asks listed bytes only.
    void expectReadsOnlyListed(unsigned char station, const std::set<std::pair<bool, int>>& listed)
    {
        int reads = 0;
        for (const Bytes& frame : panel.receivedCommands(CommandCode::Read)) {
            if (destination(frame) != station)
                continue;
            ++reads;
            const bool ram = (frame[4] & ReadMemory::Ram) == ReadMemory::Ram;
            const int address = (frame[4] & 0x3F) * 256 + frame[5] + frame[8];
            for (int b = 0; b < frame[7]; ++b)
                EXPECT_TRUE(listed.count({ram, address + b}))
                    << "station " << intToHexString(station) << " read at " << (ram ? "RAM " : "EEPROM ")
                    << intToHexString(address + b) << ", which its model does not list";
        }
        EXPECT_GT(reads, 0);
    }
    // The station's first request goes unanswered; the next command there,
    // and one to the main panel, work.
    void stallThenRecover(const Station& s)
    {
        panel.clearReceived();
        panel.faults().silence = CProtocol::Transmissions;
        EXPECT_FALSE(gestor->receive(s.item)) << s.name;
        for (int command = 0; command < 2; ++command)
            EXPECT_TRUE(gestor->receive(s.item)) << s.name << ": " << gestor->getLastError();
        EXPECT_GE(probes(), 1) << "the line was not brought back";
    }
};

TEST_P(ProbePlaces, AStationIsReadOnlyWhereItsModelListsItsMemory)
{
    panel.faults().stationsIgnoreClockReads = true;
    panel.faults().mainIgnoresClockReads = true;
    configure(GetParam().type);
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    const std::vector<Station> all = stations();

    stallThenRecover(all[1]);
    expectReadsOnlyListed(0x21, listedBytes(main(), "21"));
}

TEST_P(ProbePlaces, AnExpanderAddedWhileConnectedIsBroughtBackToo)
{
    // Only the main panel at first.
    ASSERT_TRUE(gestor->removeComponent(0)) << gestor->getLastError();
    panel.faults().stationsIgnoreClockReads = true;
    configure(GetParam().type);
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    ASSERT_TRUE(gestor->addComponent("KXE8", "1", "10")) << gestor->getLastError();
    gestor->rebuildTree();

    const Station expander = stations()[2];
    stallThenRecover(expander);
    expectReadsOnlyListed(0x10, listedBytes(*gestor->installation.getComponent(0), "10"));
}

TEST_P(ProbePlaces, AComponentAtAnAddressThatNamesNoStationLendsNoPlace)
{
    // An expander kept at A1 by a file: its low seven bits name the keypad
    // group's station 21, to which it must not lend its places.
    gestor->installation.getComponent(0)->setBusDir("A1");
    gestor->rebuildTree();
    panel.faults().stationsIgnoreClockReads = true;
    configure(GetParam().type);
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();

    stallThenRecover(stations()[1]);
    expectReadsOnlyListed(0x21, listedBytes(main(), "21"));
}

INSTANTIATE_TEST_SUITE_P(Lines, ProbePlaces, ::testing::ValuesIn(Lines),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
