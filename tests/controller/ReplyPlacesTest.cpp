// Reads longer than one frame come back in several replies. A panel may give
// each reply the offset of its own first byte, or the request's offset in
// every reply; either way the program reads what the panel holds. Where the
// panel numbers its replies, a reply that comes twice, out of order, or as a
// stale copy of an earlier read's reply never becomes a stored or verified
// value.

#include "tests/controller/PanelFixture.h"

#include "model/CCodi.h"
#include "model/CGrup.h"

#include <functional>
#include <memory>
#include <ostream>

namespace {

class ReplyPlaces : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        connectBy(ConnectionType::TCPIP);
        gestor->currentComponent = &main();
        // The operations below run as steps of one the test stands for.
        gestor->busy = true;
        longCode = main().findCode("nominst");
        ASSERT_TRUE(longCode && longCode->updateSize() == 16);
    }
    void TearDown() override
    {
        gestor->busy = false;
        PanelFixture::TearDown();
    }

    // A read of the long code and of the block, each with what it holds.
    struct ReadCase {
        const char* name;
        std::function<bool()> read;
        std::function<std::string()> held;
    };
    std::vector<ReadCase> readCases()
    {
        return {{"code", [this] { return gestor->receiveCode(longCode, false); }, [this] { return longCode->getValue(); }},
                {"block", [this] { return gestor->receiveGroupBlock(&block, false); }, [this] { return heldBlock(); }}};
    }

    // The panel holds a text at the long code's place.
    void panelHolds(const std::string& text)
    {
        const std::string bytes = filled(text);
        panel.writeEeprom(eepromAddress(longCode), Bytes(bytes.begin(), bytes.end()));
    }
    std::string panelText() { return std::string(reinterpret_cast<const char*>(panelBytes(longCode).data()), 16); }

    // A block group of four one-byte codes eight bytes apart at 0x0400: one
    // reply for each code; the panel holding code k's number k + 1 there.
    void makeBlock()
    {
        block.setSeguits();
        block.setDistancia(8);
        block.setDescr("Table");
        for (int k = 0; k < 4; ++k) {
            blockCodes.push_back(std::make_unique<CCodi>());
            CCodi& code = *blockCodes.back();
            code.setType(2);
            code.setMemory(2);
            code.setAddress("0400");
            code.setKpAddress("041" + intToString(k));
            code.setValue("200");
            block.addCode(&code);
            panel.writeEeprom(0x0400 + 8 * k, {static_cast<unsigned char>(k + 1)});
        }
    }
    std::string heldBlock()
    {
        std::string text;
        for (auto& code : blockCodes)
            text += intToString(stringToInt(code->getValue())) + " ";
        return text;
    }
    std::string panelBlock() const
    {
        std::string text;
        for (int k = 0; k < 4; ++k)
            text += intToString(panel.readEeprom(0x0400 + 8 * k, 1)[0]) + " ";
        return text;
    }

    // A text as the code holds it: filled to its 16 characters.
    static std::string filled(const std::string& text) { return text + std::string(16 - text.size(), ' '); }

    CCodi* longCode = nullptr;
    CGrup block;
    std::vector<std::unique_ptr<CCodi>> blockCodes;
};

// ---- every panel ----

class EveryPanel : public AgainstEveryPanel<ReplyPlaces> {};
INSTANTIATE_TEST_SUITE_P(Panels, EveryPanel, ::testing::ValuesIn(EveryReplyOffsets), replyOffsetsName);

TEST_P(EveryPanel, ReceivesSendsAndVerifiesCodesAndBlocksOfSeveralReplies)
{
    makeBlock();
    panelHolds("Area four");
    ASSERT_TRUE(gestor->receiveCode(longCode, false)) << gestor->getLastError();
    EXPECT_EQ(longCode->getValue(), filled("Area four"));
    ASSERT_TRUE(gestor->receiveGroupBlock(&block, false)) << gestor->getLastError();
    EXPECT_EQ(heldBlock(), panelBlock());
    EXPECT_EQ(frames(CommandCode::Read).size(), 2u) << "each read answered at once";

    ASSERT_TRUE(gestor->receiveCode(longCode, true)) << gestor->getLastError();
    ASSERT_TRUE(gestor->receiveGroupBlock(&block, true)) << gestor->getLastError();

    longCode->setValue("Area five");
    blockCodes[3]->setValue("44");
    ASSERT_TRUE(gestor->sendCode(longCode)) << gestor->getLastError();
    ASSERT_TRUE(gestor->sendGroupBlock(&block)) << gestor->getLastError();
    EXPECT_EQ(panelText(), "Area five       ");
    EXPECT_EQ(panelBlock(), "1 2 3 44 ");
    ASSERT_TRUE(gestor->receiveCode(longCode, true)) << gestor->getLastError();
    ASSERT_TRUE(gestor->receiveGroupBlock(&block, true)) << gestor->getLastError();

    // A byte that matters differs in the second reply of each.
    panel.writeEeprom(eepromAddress(longCode) + 9, {'X'});
    panel.writeEeprom(0x0400 + 24, {45});
    EXPECT_FALSE(gestor->receiveCode(longCode, true));
    EXPECT_EQ(gestor->getLastError(), "Diferences verifying code 0007\nVerifying process stops here.");
    EXPECT_FALSE(gestor->receiveGroupBlock(&block, true));
    EXPECT_EQ(gestor->getLastError(), "Diferences verifying code 0413\nVerifying process stops here.");
}

// ---- a panel that numbers its replies ----

struct Arrival {
    const char* name;
    // The panel's habit, for the read or for the read before it.
    void (*arm)(CPanelSim::Faults&);
    bool leftByTheReadBefore;
};

void PrintTo(const Arrival& arrival, std::ostream* out)
{
    *out << arrival.name;
}

class RepliesOutOfTurn : public ReplyPlaces, public ::testing::WithParamInterface<Arrival> {
protected:
    bool readOutOfTurn(bool verify)
    {
        const std::string held = longCode->getValue();
        if (GetParam().leftByTheReadBefore) {
            GetParam().arm(panel.faults());
            if (!gestor->receiveCode(longCode, false))
                return false;
            longCode->setValue(held);
        } else {
            GetParam().arm(panel.faults());
        }
        return gestor->receiveCode(longCode, verify);
    }
};

// The value is the panel's, whichever way its replies come: a Receive stores
// it, a Verify of it passes and a Verify of another value fails.
TEST_P(RepliesOutOfTurn, ALongCodeTakesThePanelsValue)
{
    panelHolds("Area four");
    // The first read of the connection: nothing tells yet how the panel
    // numbers its replies.
    ASSERT_TRUE(readOutOfTurn(false)) << gestor->getLastError();
    EXPECT_EQ(longCode->getValue(), filled("Area four"));
    ASSERT_TRUE(readOutOfTurn(true)) << gestor->getLastError();
    longCode->setValue("Area fouArea fou");
    EXPECT_FALSE(readOutOfTurn(true));
    EXPECT_EQ(gestor->getLastError(), "Diferences verifying code 0007\nVerifying process stops here.");
}

INSTANTIATE_TEST_SUITE_P(
    Numbered, RepliesOutOfTurn,
    ::testing::Values(
        Arrival{"CopyOfTheLastReadsFirstReply", [](CPanelSim::Faults& f) { f.firstReplyCopy = 1; }, true},
        Arrival{"LastFirst", [](CPanelSim::Faults& f) { f.reverseReplies = 1; }, false},
        Arrival{"FirstReplyTwice", [](CPanelSim::Faults& f) { f.firstReplyTwice = 1; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy of the first reply of the read before, from before the panel's
// memory changed, comes ahead of the fresh replies: two values for the same
// bytes, and nothing tells which is the panel's. The read is made again on
// a cleared line.
TEST_F(ReplyPlaces, AStaleCopyIsNeitherStoredNorVerified)
{
    struct Case {
        const char* name;
        bool verify;
        // What the program holds, what the panel held at the first read,
        // and what it holds at the second.
        std::string held, before, after;
        bool ok;
    };
    const Case cases[] = {{"Receive", false, "", "Area four", "Zone five", true},
                          {"Verify", true, "Area four", "Area four", "Area nine", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panelHolds(c.before);
        panel.faults().firstReplyCopy = 1;
        ASSERT_TRUE(gestor->receiveCode(longCode, false)) << gestor->getLastError();
        panelHolds(c.after);
        longCode->setValue(c.held);
        panel.clearReceived();
        EXPECT_EQ(gestor->receiveCode(longCode, c.verify), c.ok) << gestor->getLastError();
        EXPECT_EQ(longCode->getValue(), filled(c.verify ? c.held : c.after));
        if (c.verify) {
            EXPECT_EQ(gestor->getLastError(), "Diferences verifying code 0007\nVerifying process stops here.");
        }
        EXPECT_EQ(frames(CommandCode::Read).size(), 2u) << "asked again once";
    }
    EXPECT_EQ(logCount("Replies disagree"), 2);
}

TEST_F(ReplyPlaces, AStaleCopyOfABlocksFirstReplyIsNeitherStoredNorVerified)
{
    makeBlock();
    // The panel's first code holds 1, then 50 ("codes read 001 where the
    // panel holds 050").
    panel.faults().firstReplyCopy = 1;
    ASSERT_TRUE(gestor->receiveGroupBlock(&block, false)) << gestor->getLastError();
    panel.writeEeprom(0x0400, {50});
    panel.clearReceived();
    ASSERT_TRUE(gestor->receiveGroupBlock(&block, false)) << gestor->getLastError();
    EXPECT_EQ(heldBlock(), "50 2 3 4 ");
    EXPECT_EQ(frames(CommandCode::Read).size(), 2u);

    // Verify of 50 against a panel now holding 90.
    panel.faults().firstReplyCopy = 1;
    ASSERT_TRUE(gestor->receiveGroupBlock(&block, true)) << gestor->getLastError();
    panel.writeEeprom(0x0400, {90});
    EXPECT_FALSE(gestor->receiveGroupBlock(&block, true));
    EXPECT_EQ(gestor->getLastError(), "Diferences verifying code 0410\nVerifying process stops here.");
    EXPECT_EQ(heldBlock(), "50 2 3 4 ");
}

// A panel whose memory changes after every request leaves a stale copy
// ahead of each answer. Once two replies of a read disagreed, the line is
// brought back to a known state before the read is asked again: the copy,
// ahead of that answer, is let go, and the read takes the panel's own
// answer, never the copy.
TEST_F(ReplyPlaces, AStaleCopyAheadOfEveryAnswerIsLetGoOnceRepliesDisagreed)
{
    makeBlock();
    size_t seen = 0;
    int changes = 0;
    pump.onYield = [&] {
        const size_t reads = panel.receivedCommands(CommandCode::Read).size();
        if (reads == seen)
            return;
        seen = reads;
        ++changes;
        panelHolds("Value " + intToString(changes % 10));
        panel.writeEeprom(0x0400, {static_cast<unsigned char>(100 + changes)});
    };
    const std::vector<ReadCase> cases = readCases();
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A read first, whose first reply comes again with the next.
        panel.faults().firstReplyCopy = 1000;
        ASSERT_TRUE(c.read()) << gestor->getLastError();
        const std::string held = c.held();
        panel.clearReceived();
        EXPECT_TRUE(c.read()) << gestor->getLastError();
        EXPECT_NE(c.held(), held) << "the stale copy was stored";
        EXPECT_GE(probes(), 1);
        panel.faults().firstReplyCopy = 0;
    }
    pump.onYield = nullptr;
}

// A panel slower than the acknowledgement wait whose memory moves before it
// answers each repeat: the two answers to every request disagree. The read
// is given up, after the requests a read is allowed, with a text that says
// why, and nothing is stored.
TEST_F(ReplyPlaces, RepliesThatKeepDisagreeingEndTheReadWithAClearText)
{
    makeBlock();
    const std::vector<ReadCase> cases = readCases();
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.read()) << gestor->getLastError();
        const std::string held = c.held();
        panel.clearReceived();
        panel.faults().lateAnswer = 1000;
        panel.faults().changeBeforeRepeat = 1000;
        EXPECT_FALSE(c.read());
        EXPECT_EQ(gestor->getLastError(),
                  "Replies disagree: the panel answered the same bytes twice with different values");
        size_t asked = 0;
        for (const Bytes& frame : frames(CommandCode::Read))
            asked += frame[0] == FrameStart::Fresh ? 1 : 0;
        EXPECT_EQ(asked, 4u);
        EXPECT_EQ(c.held(), held);
        panel.faults().lateAnswer = 0;
        panel.faults().changeBeforeRepeat = 0;
        ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();
        connectBy(ConnectionType::TCPIP);
    }
}

} // namespace
