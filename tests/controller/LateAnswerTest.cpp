// A panel slower than the acknowledgement wait: the program repeats its
// request, and the panel answers both, one whole answer after the other,
// reply by reply, while the program may already have gone on to its next
// request. The read takes one answer, and nothing of the other is ever taken
// into a later read: a Verify or Receive straight after reads its own
// answer. Each case against both kinds of panel (replies numbered by their
// offset, or all carrying the request's offset), over TCP/IP and on the local
// bus (a 9600 baud line, whose acknowledgement wait is 500 ms), the fault
// armed on a fresh connection.

#include "tests/controller/LiveFixture.h"

#include "model/CCodi.h"
#include "model/CGrup.h"
#include "model/CMesura.h"

#include <functional>
#include <memory>
#include <tuple>

namespace {

using Bytes = std::vector<unsigned char>;

const char* const BlockName = "Table";

// A line, how late the panel answers on it (past the acknowledgement wait,
// within the time the program repeats its request) and the time between its
// replies then: long enough that the answer to the repeat is still coming
// after the pause the program takes before its next read (350 ms on TCP/IP).
struct Line {
    const char* name;
    int type;
    int lateMs;
    int replyGapMs;
};
const Line Lines[] = {{"TcpIp", ConnectionType::TCPIP, 2100, 150}, {"Local", ConnectionType::Local, 700, 100}};

using Case = std::tuple<ReplyOffsets, Line>;

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

class LateAnswer : public LiveFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        answerReadsAs(std::get<0>(GetParam()));
        makeBlock();
        // The whole answers go out reply by reply, so that what the panel
        // answers to the repeat is still on its way when the read has all
        // its bytes.
        panel.faults().lateAnswerMs = line().lateMs;
        panel.faults().lateReplyGapMs = line().replyGapMs;
    }
    const Line& line() const { return std::get<1>(GetParam()); }

    // A fresh connection whose next request the panel answers late.
    void connectToALatePanel(int requests = 1)
    {
        connectBy(line().type);
        panel.faults().lateAnswer = requests;
    }

    // The block lies among the component's groups, where an installer
    // selects it.
    void makeBlock()
    {
        LiveFixture::makeBlock(BlockName);
        main().getRootGroup().addSubgroup(&block);
        gestor->rebuildTree();
    }
    TreeItemId blockItem() const { return item({BlockName}); }
    std::string installationInstallerCode() const { return gestor->installation.getInstallerCode(); }
    bool requestRepeated() const
    {
        for (const Bytes& frame : frames(CommandCode::Read))
            if (frame[0] == FrameStart::Repeat)
                return true;
        return false;
    }

};

// Received late, the block is right; a Verify straight after compares it
// with the panel's own answer to the Verify, and so does a Receive straight
// after another late one.
TEST_P(LateAnswer, TheNextReadOfABlockAnsweredLateReadsItsOwnAnswer)
{
    connectToALatePanel();
    ASSERT_TRUE(gestor->receive(blockItem())) << gestor->getLastError();
    EXPECT_TRUE(requestRepeated()) << "the panel was not late";
    EXPECT_EQ(heldBlock(), panelBlockText());
    EXPECT_TRUE(gestor->verify(blockItem())) << gestor->getLastError();

    panel.faults().lateAnswer = 1;
    panel.clearReceived();
    ASSERT_TRUE(gestor->receive(blockItem())) << gestor->getLastError();
    EXPECT_TRUE(requestRepeated()) << "the panel was not late";
    EXPECT_TRUE(gestor->receive(blockItem())) << gestor->getLastError();
    EXPECT_EQ(heldBlock(), panelBlockText()) << "Receive straight after";
    EXPECT_EQ(logCount("Replies disagree"), 0);
}

// The panel's memory moves before it answers the repeat: the two answers
// disagree, and the read is asked again once the rest of the second answer
// has come, so that the block holds the panel's present values, none of them
// shifted, and the success leaves no word of the disagreement.
TEST_P(LateAnswer, ABlockWhoseMemoryMovesBetweenTheAnswersIsAskedAgainWhole)
{
    connectToALatePanel();
    panel.faults().changeBeforeRepeat = 1;
    ASSERT_TRUE(gestor->receive(blockItem())) << gestor->getLastError();
    EXPECT_EQ(panel.faults().changeBeforeRepeat, 0) << "the panel's memory never moved";
    EXPECT_EQ(heldBlock(), panelBlockText());
    EXPECT_EQ(gestor->getLastError().find("Replies disagree"), std::string::npos) << gestor->getLastError();
    EXPECT_TRUE(gestor->verify(blockItem())) << gestor->getLastError();
}

// A live read of one frame takes the first answer the panel gives, though
// the panel's values changed before it answered the repeat: a second answer
// is no copy. The next read straight after takes the panel's present values.
TEST_P(LateAnswer, ALiveReadOfOneFrameTakesTheFirstAnswer)
{
    struct Page {
        const char* label;
        std::function<void(CPanelSim&, const Bytes&)> set;
        std::function<int(CEstat&)> count;
        std::function<CMesura*(CEstat&, int)> measure;
    };
    const Page pages[] = {
        {"Outputs", [](CPanelSim& p, const Bytes& b) { p.setOutputs(b); },
         [](CEstat& s) { return s.getOutputCount(); }, [](CEstat& s, int i) { return s.getOutput(i); }},
        {"Analog data", [](CPanelSim& p, const Bytes& b) { p.setAnalog(b); },
         [](CEstat& s) { return s.getAnalogCount(); }, [](CEstat& s, int i) { return s.getAnalog(i); }},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.label);
        const int n = page.count(state());
        ASSERT_GT(n, 0);
        ASSERT_LE(n, 8) << "one frame";
        const Bytes first = {1, 0, 1, 1, 40, 90, 130, 170};
        Bytes moved = first;
        for (unsigned char& b : moved)
            b ^= 1;
        auto shown = [&] {
            std::vector<float> values;
            for (int i = 0; i < n; ++i) {
                CMesura* m = page.measure(state(), i);
                values.push_back(m->getValue() + (m->getValueText() == "Enabled" ? 1000.0f : 0.0f));
            }
            return values;
        };
        const TreeItemId pageItem = item({"State", page.label});

        // What a read of each set of values shows, on a good line.
        connectBy(line().type);
        page.set(panel, moved);
        ASSERT_TRUE(gestor->receive(pageItem)) << gestor->getLastError();
        const std::vector<float> showsMoved = shown();
        page.set(panel, first);
        ASSERT_TRUE(gestor->receive(pageItem)) << gestor->getLastError();
        const std::vector<float> showsFirst = shown();
        ASSERT_NE(showsFirst, showsMoved);
        ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();

        page.set(panel, first);
        connectToALatePanel();
        panel.faults().changeBeforeRepeat = 1;
        ASSERT_TRUE(gestor->receive(pageItem)) << gestor->getLastError();
        EXPECT_EQ(panel.faults().changeBeforeRepeat, 0) << "the panel's values never changed";
        EXPECT_EQ(shown(), showsFirst) << "the first answer";
        EXPECT_EQ(gestor->getLastError(), "");
        ASSERT_TRUE(gestor->receive(pageItem)) << gestor->getLastError();
        EXPECT_EQ(shown(), showsMoved) << "the read straight after";
        EXPECT_EQ(logCount("Replies disagree"), 0);
        ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();
    }
}

// On a slow line every request is answered late: codes of one and of two
// frames, a group read and verified straight after, the state and the event
// chunks read after it, each read takes its own answer.
TEST_P(LateAnswer, EveryReadOfAPanelThatIsAlwaysLateTakesItsOwnAnswer)
{
    const TreeItemId system = item({"System"});
    CGrup* group = gestor->treeIndex.getGroup(system);
    ASSERT_NE(group, nullptr);
    // Every byte of the panel's programming tells its place.
    Bytes programming(0x100);
    for (size_t i = 0; i < programming.size(); ++i)
        programming[i] = static_cast<unsigned char>(0x20 + i % 0x5F);
    panel.writeEeprom(0x0100, programming);
    // The installer code the program receives is the one its next login sends.
    panel.placeInstallerCode(eepromAddress(group->getCode(0)));
    panel.setInstallerCode(installationInstallerCode());
    useCompactEventRing();
    auto values = [group] {
        std::vector<std::string> texts;
        for (int i = 0; i < group->getCodeCount(); ++i)
            texts.push_back(group->getCode(i)->getValue());
        return texts;
    };
    // The values as a good line reads them.
    connectBy(line().type);
    ASSERT_TRUE(gestor->receive(system)) << gestor->getLastError();
    const std::vector<std::string> panelValues = values();
    ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();

    connectToALatePanel(1000);
    // Nothing held from the read before.
    for (int i = 0; i < group->getCodeCount(); ++i)
        group->getCode(i)->setValue("");
    ASSERT_TRUE(gestor->receive(system)) << gestor->getLastError();
    EXPECT_TRUE(requestRepeated()) << "the panel was not late";
    EXPECT_EQ(values(), panelValues);
    EXPECT_TRUE(gestor->verify(system)) << gestor->getLastError();

    ASSERT_TRUE(gestor->receive(item({"Events"}))) << gestor->getLastError();
    EXPECT_EQ(heldEvents(), panelEvents());
    addEvents(eventsWritten, eventsWritten + 6);
    ASSERT_TRUE(gestor->receive(item({"Events"}))) << gestor->getLastError();
    EXPECT_EQ(heldEvents(), panelEvents()) << "Receive straight after";
    EXPECT_EQ(logCount("Replies disagree"), 0);
}

INSTANTIATE_TEST_SUITE_P(Panels, LateAnswer,
                         ::testing::Combine(::testing::ValuesIn(EveryReplyOffsets), ::testing::ValuesIn(Lines)),
                         caseName);

} // namespace
