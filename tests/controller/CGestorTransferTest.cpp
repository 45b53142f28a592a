#include "tests/controller/PanelFixture.h"

#include "model/CCodi.h"
#include "model/CGrup.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

namespace {

class CGestorTransfer : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // The keypad group of the sample panel has a bus address of its own.
        if (CGrup* keypad = group("Keypad"))
            panel.addComponent(static_cast<unsigned char>(hexToInt(keypad->getBusDir())));
        connectBy(ConnectionType::TCPIP);
    }

    TreeItemId mainItem() { return tree.child(tree.root, main().getDescr()); }
    TreeItemId groupItem(const std::string& descr) { return tree.path({main().getDescr(), descr}); }
    CGrup* group(const std::string& descr) { return gestor->treeIndex.getGroup(groupItem(descr)); }

    // The station a walk over the groups reads or writes a code on:
    // component 1 stands for the keypad group's own station.
    int stationOf(const CCodi* code) const
    {
        auto found = componentOf.find(code);
        return found == componentOf.end() ? 0 : found->second;
    }
    std::map<const CCodi*, int> componentOf;

    // What a walk over the group tree in one direction must put on the line.
    struct Expected {
        int reads = 0;
        int writes = 0;
        std::vector<CCodi*> codes;
    };
    void expectWalk(CGrup* g, bool receive, Expected& e)
    {
        if (receive ? g->isNoRecv() : g->isNoSend())
            return;
        if (g->isSeguits()) {
            if (g->getCodeCount() == 0)
                return;
            int stride = g->getDistancia() ? g->getDistancia() : g->getCode(0)->updateSize();
            int length = 0;
            for (int k = 0; k < g->getCodeCount(); ++k) {
                length = std::max(length, k * stride + g->getCode(k)->updateSize());
                e.codes.push_back(g->getCode(k));
                componentOf[g->getCode(k)] = receive ? 0 : (g->hasBusDir() ? 1 : 0);
            }
            e.reads += 1;
            e.writes += (length + 7) / 8;
        } else {
            for (int i = 0; i < g->getCodeCount(); ++i) {
                CCodi* code = g->getCode(i);
                e.codes.push_back(code);
                componentOf[code] = g->hasBusDir() ? 1 : 0;
                e.reads += 1;
                e.writes += code->updateSize() > 8 ? 2 : 1;
            }
        }
        for (int i = 0; i < g->getSubgroupCount(); ++i)
            expectWalk(g->getSubgroup(i), receive, e);
    }
    int writeFrames() const
    {
        return static_cast<int>(frames(CommandCode::DataEeprom).size() + frames(CommandCode::DataRam).size());
    }
};

TEST_F(CGestorTransfer, SendsVerifiesAndReceivesTheWholeProgramming)
{
    CGrup& root = main().getRootGroup();
    // Send every top-level group that may be sent.
    Expected sent;
    for (int i = 0; i < root.getSubgroupCount(); ++i) {
        CGrup* top = root.getSubgroup(i);
        const TreeItemId item = groupItem(top->getDescr());
        if (gestor->countSteps(item, false) < 1) {
            EXPECT_FALSE(gestor->send(item));
            EXPECT_EQ(gestor->getLastError(), "Nothing to send");
            continue;
        }
        const int before = writeFrames();
        Expected walk;
        expectWalk(top, false, walk);
        ASSERT_TRUE(gestor->send(item)) << top->getDescr() << ": " << gestor->getLastError();
        EXPECT_EQ(writeFrames() - before, walk.writes) << top->getDescr();
        sent.codes.insert(sent.codes.end(), walk.codes.begin(), walk.codes.end());
    }
    ASSERT_FALSE(sent.codes.empty());
    for (CCodi* code : sent.codes)
        EXPECT_EQ(panelBytes(code, stationOf(code)), bytesOf(code)) << "code " << code->getKpAddress();
    EXPECT_FALSE(gestor->busy);
    EXPECT_TRUE(progress.last().closed);

    // Verify agrees with what was sent.
    for (int i = 0; i < root.getSubgroupCount(); ++i) {
        const TreeItemId item = groupItem(root.getSubgroup(i)->getDescr());
        if (gestor->countSteps(item, true) >= 1 && !root.getSubgroup(i)->isNoSend()) {
            EXPECT_TRUE(gestor->verify(item)) << root.getSubgroup(i)->getDescr() << ": " << gestor->getLastError();
        }
    }

    // Receive the component into values cleared meanwhile.
    std::map<CCodi*, Bytes> panelHolds;
    for (CCodi* code : sent.codes)
        panelHolds[code] = panelBytes(code, stationOf(code));
    Expected received;
    expectWalk(&root, true, received);
    for (CCodi* code : received.codes)
        code->setValue("");
    panel.clearReceived();
    page.calls.clear();
    ASSERT_TRUE(gestor->receive(mainItem())) << gestor->getLastError();
    EXPECT_EQ(static_cast<int>(frames(CommandCode::Read).size()), received.reads);
    EXPECT_EQ(progress.last().maximum, static_cast<int>(received.codes.size()));
    // What the page held is committed before the redraw replaces it.
    EXPECT_EQ(page.calls, (std::vector<std::string>{"readAll", "showAll"}));
    for (CCodi* code : received.codes) {
        EXPECT_EQ(bytesOf(code), panelBytes(code, stationOf(code))) << "code " << code->getKpAddress();
        // Nothing of a group that is not received was asked for.
    }
    for (CCodi* code : group("Service") ? std::vector<CCodi*>{group("Service")->getCode(0)} : std::vector<CCodi*>{})
        EXPECT_EQ(std::find(received.codes.begin(), received.codes.end(), code), received.codes.end());
}

TEST_F(CGestorTransfer, ABlockGroupIsReadInOneRequestAndWrittenInChunks)
{
    CGrup* exits = group("Exit times");
    ASSERT_TRUE(exits && exits->isSeguits() && exits->getDistancia() == 2);
    const int codes = exits->getCodeCount();
    const int length = (codes - 1) * 2 + exits->getCode(codes - 1)->updateSize();
    ASSERT_TRUE(gestor->send(groupItem("Exit times"))) << gestor->getLastError();
    EXPECT_EQ(writeFrames(), (length + 7) / 8);
    for (int k = 0; k < codes; ++k)
        EXPECT_EQ(panel.readEeprom(hexToInt(exits->getCode(0)->getAddress()) + 2 * k, 1), bytesOf(exits->getCode(k)));
    // The bytes between the codes go out as zeros.
    EXPECT_EQ(panel.readEeprom(hexToInt(exits->getCode(0)->getAddress()) + 1, 1), Bytes{0});

    panel.clearReceived();
    Bytes image = panel.readEeprom(hexToInt(exits->getCode(0)->getAddress()), length);
    image[2 * 2] = static_cast<unsigned char>(image[2 * 2] + 1);
    panel.writeEeprom(hexToInt(exits->getCode(0)->getAddress()), image);
    EXPECT_FALSE(gestor->verify(groupItem("Exit times")));
    EXPECT_EQ(gestor->getLastError(), "Diferences verifying code " + exits->getCode(2)->getKpAddress() +
                                          "\nVerifying process stops here.");
    const std::vector<Bytes> reads = frames(CommandCode::Read);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0][7], length) << "count byte of the read";

    ASSERT_TRUE(gestor->receive(groupItem("Exit times")));
    EXPECT_EQ(bytesOf(exits->getCode(2)), Bytes{image[4]});
}

// Panel memory between the codes of a block is no code's: a Send writes back
// what the last Receive found there, so the block's write does not wipe it.
TEST_F(CGestorTransfer, ABlockGroupSendsBackTheGapBytesOfItsLastReceive)
{
    CGrup* exits = group("Exit times");
    ASSERT_TRUE(exits && exits->getDistancia() == 2 && exits->getCodeCount() == 4);
    const int first = hexToInt(exits->getCode(0)->getAddress());
    panel.writeEeprom(first + 1, {0xE1});
    panel.writeEeprom(first + 3, {0xE3});
    panel.writeEeprom(first + 5, {0xE5});
    ASSERT_TRUE(gestor->receive(groupItem("Exit times"))) << gestor->getLastError();
    exits->getCode(0)->setValue("12");
    ASSERT_TRUE(gestor->send(groupItem("Exit times"))) << gestor->getLastError();
    EXPECT_EQ(panel.readEeprom(first, 7), (Bytes{12, 0xE1, bytesOf(exits->getCode(1))[0], 0xE3,
                                                 bytesOf(exits->getCode(2))[0], 0xE5,
                                                 bytesOf(exits->getCode(3))[0]}));

    // The next Receive brings what the panel holds then.
    panel.writeEeprom(first + 3, {0x77});
    ASSERT_TRUE(gestor->receive(groupItem("Exit times"))) << gestor->getLastError();
    ASSERT_TRUE(gestor->send(groupItem("Exit times"))) << gestor->getLastError();
    EXPECT_EQ(panel.readEeprom(first + 3, 1), Bytes{0x77});
    EXPECT_EQ(panel.readEeprom(first + 1, 1), Bytes{0xE1});
}

TEST_F(CGestorTransfer, ACodeLongerThanEightBytesIsWrittenInTwoFrames)
{
    CCodi* longCode = nullptr;
    std::string groupName;
    CGrup& root = main().getRootGroup();
    for (int i = 0; i < root.getSubgroupCount() && !longCode; ++i) {
        CGrup* g = root.getSubgroup(i);
        if (g->isSeguits() || g->isNoSend())
            continue;
        for (int k = 0; k < g->getCodeCount() && !longCode; ++k)
            if (g->getCode(k)->updateSize() > 8 && !g->getCode(k)->getAddress().empty()) {
                longCode = g->getCode(k);
                groupName = g->getDescr();
            }
    }
    ASSERT_NE(longCode, nullptr);
    longCode->setValue("Front door key");
    gestor->currentComponent = &main();
    gestor->busy = true;
    ASSERT_TRUE(gestor->sendCode(longCode)) << gestor->getLastError();
    gestor->busy = false;
    const std::vector<Bytes> writes = frames(CommandCode::DataEeprom);
    ASSERT_EQ(writes.size(), 2u);
    const int size = longCode->getSize();
    EXPECT_EQ(writes[0][4] >> 5, 0) << "eight bytes";
    EXPECT_EQ(writes[1][4] >> 5, (size - 8) % 8);
    EXPECT_EQ(panelBytes(longCode), bytesOf(longCode));
}

TEST_F(CGestorTransfer, ResolvesAMissingAddressFromTheKeypadAddress)
{
    CCodi direct;
    direct.setKpAddress("0F12");
    gestor->currentComponent = &main();
    ASSERT_TRUE(gestor->resolveCodeAddress(main().getBusDir(), &direct)) << gestor->getLastError();
    EXPECT_TRUE(frames(CommandCode::ResolveAddress).empty());
    EXPECT_EQ(hexToInt(direct.getAddress()), 0x1000 + 16 * 0x12);

    CCodi asked;
    asked.setKpAddress("12");
    panel.setDescriptor(0x12, 0x18 | 0x02, 0x10);
    asked.setValue("");
    ASSERT_TRUE(gestor->receiveCode(&asked, false)) << gestor->getLastError();
    const std::vector<Bytes> requests = frames(CommandCode::ResolveAddress);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0][5], 0x12);
    EXPECT_EQ(asked.getAddress(), "0210");
    EXPECT_NE(logPane.text().find("Adre\xE7" "a del codi 12: 0210"), std::string::npos);

    CCodi unknown;
    unknown.setKpAddress("0077");
    EXPECT_FALSE(gestor->receiveCode(&unknown, false));
    EXPECT_EQ(gestor->getLastError(), "Not valid address");
}

// The model gives a code its offset, the panel its address: a place the
// frames cannot carry is refused with a text before any frame would carry an
// address wrapped round to other bytes, and it is not kept.
TEST_F(CGestorTransfer, ACodeThePanelPlacesBeyondWhatTheFramesReachIsNeitherSentNorRead)
{
    CCodi far;
    // A text the panel keeps at 1FF0, placed without asking.
    far.setKpAddress("0FFF");
    far.setOffset(16);
    gestor->currentComponent = &main();
    gestor->busy = true;
    for (bool sending : {true, false}) {
        SCOPED_TRACE(sending ? "Send" : "Receive");
        EXPECT_FALSE(sending ? gestor->sendCode(&far) : gestor->receiveCode(&far, false));
        EXPECT_EQ(gestor->getLastError(),
                  "The panel places code 0FFF at EEPROM 1FF0 + offset 16, beyond the panel memory the frames reach "
                  "(addresses 0000 to 1FFF, offsets up to 255)");
        EXPECT_TRUE(far.getAddress().empty());
    }
    EXPECT_EQ(writeFrames(), 0);
    EXPECT_TRUE(frames(CommandCode::Read).empty());
    gestor->busy = false;

    // Placed within reach, the same code goes.
    far.setOffset(0);
    far.setKpAddress("0FFE");
    far.setValue("Near");
    gestor->busy = true;
    EXPECT_TRUE(gestor->sendCode(&far)) << gestor->getLastError();
    gestor->busy = false;
    EXPECT_EQ(panel.readEeprom(0x1FE0, 4), (Bytes{'N', 'e', 'a', 'r'}));
}

TEST_F(CGestorTransfer, WrongEchoesArePausedForThenGivenUp)
{
    CCodi* entry = main().findCode("tentrada");
    panel.writeEeprom(eepromAddress(entry), Bytes{42});
    gestor->currentComponent = &main();

    // A reply for another address is waited past, the code asked again.
    panel.faults().wrongEcho = 3;
    const int64_t before = clock.now();
    ASSERT_TRUE(gestor->receiveCode(entry, false)) << gestor->getLastError();
    EXPECT_GE(clock.now() - before, 3 * 500);
    EXPECT_EQ(bytesOf(entry), Bytes{42});
    EXPECT_LE(frames(CommandCode::Read).size(), 4u);
}

TEST_F(CGestorTransfer, AnAddressIsTakenOnlyFromTheAddressReplyToItsOwnRequest)
{
    // A line slower than the acknowledgement wait: the read of the entry
    // time is repeated, and the panel answers both requests.
    CCodi* entry = main().findCode("tentrada");
    panel.writeEeprom(eepromAddress(entry), Bytes{42});
    gestor->currentComponent = &main();
    panel.faults().delayMs = 2500;
    ASSERT_TRUE(gestor->receiveCode(entry, false)) << gestor->getLastError();
    ASSERT_EQ(bytesOf(entry), Bytes{42});
    ASSERT_EQ(frames(CommandCode::Read).size(), 2u);

    // A code without memory address, kept by the panel at 0x0210.
    panel.setDescriptor(0x77, 0x18 | 0x02, 0x10);
    CCodi placed;
    placed.setKpAddress("0077");
    placed.setValue("1234");
    ASSERT_TRUE(gestor->sendCode(&placed)) << gestor->getLastError();
    EXPECT_EQ(placed.getAddress(), "0210");
    EXPECT_EQ(panel.readEeprom(0x0210, 2), (Bytes{0x12, 0x34}));
    EXPECT_EQ(panel.readEeprom(eepromAddress(entry), 1), Bytes{42});
}

// Never the right address, whether each request's reply echoes another one
// or the panel keeps sending such a reply again: four requests, then the read
// fails and the code keeps its value. A lone wrong echo is waited past until
// the request times out; a request that gets a fourth is given up at once.
TEST_F(CGestorTransfer, APanelThatKeepsEchoingAnotherAddressIsGivenUpAfterFourRequests)
{
    struct Case {
        const char* name;
        std::function<void(CPanelSim::Faults&)> fault;
        std::string error;
        int mismatches;
        int retries;
    } cases[] = {
        {"counted wrong echoes", [](CPanelSim::Faults& f) { f.wrongEcho = 100; }, "Timeout", 0, 3},
        {"persistent resends", [](CPanelSim::Faults& f) { f.persistentWrongEcho = true; }, "Incorrect value", 4, 0},
    };
    CCodi* entry = main().findCode("tentrada");
    gestor->currentComponent = &main();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entry->setValue("7");
        panel.clearReceived();
        const int mismatchesBefore = logCount("Address doesn't match");
        const int retriesBefore = logCount("retry no data");
        c.fault(panel.faults());
        EXPECT_FALSE(gestor->receiveCode(entry, false));
        EXPECT_EQ(gestor->getLastError(), c.error);
        EXPECT_EQ(frames(CommandCode::Read).size(), 4u);
        EXPECT_EQ(logCount("Address doesn't match") - mismatchesBefore, c.mismatches);
        EXPECT_EQ(logCount("retry no data") - retriesBefore, c.retries);
        EXPECT_EQ(bytesOf(entry), Bytes{7});
    }
}

// Whatever form the panel keeps a value in, Verify agrees with it right after
// Receive stored it and right after Send wrote it back in this program's own
// form; a byte that changes the value is a difference, one the panel's form
// ignores is not.
TEST_F(CGestorTransfer, VerifyPassesAfterReceiveAndAfterSendAndFailsOnAByteThatMatters)
{
    auto text = [](const std::string& chars, unsigned char fill) {
        Bytes bytes(16, fill);
        std::copy(chars.begin(), chars.end(), bytes.begin());
        return bytes;
    };
    struct Byte {
        int at = -1;
        unsigned char value = 0;
    };
    struct Case {
        const char* name;
        const char* id;
        Bytes panelHolds;
        // How the difference names the code.
        std::string named;
        Byte matters;
        Byte ignored;
    };
    Bytes zeroThenMore = text("Area", 0);
    std::copy_n("junk", 4, zeroThenMore.begin() + 6);
    const Case cases[] = {
        {"text ended by a zero", "nominst", text("Area one", 0), "0007", {4, 'X'}, {12, 'Z'}},
        {"text filled with 0xFF", "nominst", text("Area one", 0xFF), "0007", {7, 'E'}, {}},
        {"text filled with blanks", "nominst", text("Area one", ' '), "0007", {8, 'X'}, {}},
        {"text of sixteen characters", "nominst", text("Front door entry", 0), "0007", {15, 'Z'}, {}},
        {"text after its zero end", "nominst", zeroThenMore, "0007", {3, 0}, {7, 'X'}},
        {"lower-case text kept in upper case", "apn", text("APN.EXAMPLE", 0), "0008", {1, 'Q'}, {2, 'n'}},
        {"lower-case text filled with 0xFF", "apn", text("apn", 0xFF), "0008", {3, '.'}, {0, 'A'}},
        {"text of a RAM cell", "versio", text("KX100 2.04", 0), "Firmware version", {0, 'Q'}, {}},
        {"bits", "opcions", {0x05}, "0003", {0, 0x07}, {}},
        {"decimal", "tentrada", {45}, "0004", {0, 46}, {}},
        {"hexadecimal filled in front", "abonat", {0x00, 0x12, 0x34}, "0005", {0, 0x01}, {}},
        {"hexadecimal of 14 bytes", "clau", Bytes(14, 0xA5), "0006", {13, 0xA4}, {}},
        {"time of day", "autoarm", {37}, "0009", {0, 38}, {}},
        {"time not set", "autoarm", {0xFF}, "0009", {0, 0xFE}, {}},
        {"output enabled by any byte", "sirena", {2}, "Siren output", {0, 0}, {0, 0x80}},
        {"count from one", "teclats", {0xFF}, "Keypads on the bus", {0, 0x00}, {}},
        {"hexadecimal filled at the right", "telcra", {0x60, 0x01, 0x23, 0x45, 0x6F, 0xFF, 0xFF, 0xFF},
         "Receiver phone number", {4, 0x6E}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCodi* code = main().findCode(c.id);
        ASSERT_NE(code, nullptr);
        auto panelHolds = [&](const Bytes& bytes) {
            if (code->getMemory() == CCodi::MemoryRam)
                panel.writeRam(eepromAddress(code), bytes);
            else
                panel.writeEeprom(eepromAddress(code), bytes);
        };
        auto with = [&](const Byte& change) {
            Bytes bytes = c.panelHolds;
            bytes[static_cast<size_t>(change.at)] = change.value;
            return bytes;
        };
        panelHolds(c.panelHolds);
        ASSERT_TRUE(gestor->receive(groupItem("System"))) << gestor->getLastError();
        EXPECT_TRUE(gestor->verify(groupItem("System"))) << gestor->getLastError();
        if (c.ignored.at >= 0) {
            panelHolds(with(c.ignored));
            EXPECT_TRUE(gestor->verify(groupItem("System"))) << gestor->getLastError();
        }
        panelHolds(with(c.matters));
        EXPECT_FALSE(gestor->verify(groupItem("System")));
        EXPECT_EQ(gestor->getLastError(), "Diferences verifying code " + c.named + "\nVerifying process stops here.");

        panelHolds(c.panelHolds);
        ASSERT_TRUE(gestor->send(groupItem("System"))) << gestor->getLastError();
        EXPECT_EQ(panelBytes(code), bytesOf(code));
        EXPECT_TRUE(gestor->verify(groupItem("System"))) << gestor->getLastError();
    }

    // Hexadecimal digits typed in lower case are the panel's byte, though
    // Receive would show them in upper case.
    CCodi* language = main().findCode("idioma");
    panel.writeEeprom(eepromAddress(language), Bytes{0x0A});
    language->setValue("0a");
    EXPECT_TRUE(gestor->verify(groupItem("System"))) << gestor->getLastError();
}

TEST_F(CGestorTransfer, AValueIsNeverTakenFromPartOfItsBytes)
{
    CCodi* name = main().findCode("nominst");
    ASSERT_GT(name->updateSize(), 8);
    name->setValue("Site Office");
    gestor->currentComponent = &main();
    gestor->busy = true;
    ASSERT_TRUE(gestor->sendCode(name));
    const Bytes sent = panelBytes(name);
    name->setValue("Other");
    // The first of the two replies is lost: the second alone is no value.
    panel.faults().drop = 1;
    panel.clearReceived();
    ASSERT_TRUE(gestor->receiveCode(name, false)) << gestor->getLastError();
    gestor->busy = false;
    EXPECT_EQ(frames(CommandCode::Read).size(), 2u);
    EXPECT_EQ(logCount("retry no data"), 1);
    EXPECT_EQ(bytesOf(name), sent);
}

TEST_F(CGestorTransfer, BlockGroupsWithoutCodesOrBeyondOneReadAreNotTransferred)
{
    gestor->currentComponent = &main();
    CGrup empty;
    empty.setSeguits();
    EXPECT_TRUE(gestor->receiveGroupBlock(&empty, false));
    EXPECT_TRUE(gestor->sendGroupBlock(&empty));
    EXPECT_TRUE(panel.received().empty());

    // 128 codes of two bytes: 256 bytes, one more than a read can carry.
    std::vector<std::unique_ptr<CCodi>> codes;
    CGrup large;
    large.setSeguits();
    large.setDescr("Large table");
    for (int i = 0; i < 128; ++i) {
        codes.push_back(std::make_unique<CCodi>());
        codes.back()->setType(3);
        codes.back()->setMemory(2);
        codes.back()->setAddress("0400");
        large.addCode(codes.back().get());
    }
    EXPECT_FALSE(gestor->receiveGroupBlock(&large, false));
    EXPECT_EQ(gestor->getLastError(), "Block group too large: Large table");
    EXPECT_FALSE(gestor->sendGroupBlock(&large));
    EXPECT_TRUE(panel.received().empty());
}

TEST_F(CGestorTransfer, ABlockReadNeverPutsAReplyInTheBytesOfALostOne)
{
    // 12 one-byte codes two bytes apart: 23 bytes, three replies.
    std::vector<std::unique_ptr<CCodi>> codes;
    CGrup block;
    block.setSeguits();
    block.setDistancia(2);
    block.setDescr("Table");
    Bytes image(23, 0);
    for (int k = 0; k < 12; ++k) {
        codes.push_back(std::make_unique<CCodi>());
        codes.back()->setType(2);
        codes.back()->setMemory(2);
        codes.back()->setAddress("0400");
        codes.back()->setValue("200");
        block.addCode(codes.back().get());
        image[static_cast<size_t>(2 * k)] = static_cast<unsigned char>(k + 1);
    }
    panel.writeEeprom(0x0400, image);
    gestor->currentComponent = &main();
    gestor->busy = true;

    struct Case {
        const char* name;
        int dropAfter;
        bool ok;
        // Codes that take the panel's value; the others keep 200.
        int stored;
        size_t reads;
    };
    // The first reply lost: nothing arrived in place, the read is asked
    // again. The second lost: the codes in the first reply are kept.
    const Case cases[] = {{"first reply lost", 0, true, 12, 2}, {"second reply lost", 1, false, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& code : codes)
            code->setValue("200");
        panel.clearReceived();
        CPanelSim::Faults faults;
        faults.dropAfter = c.dropAfter;
        faults.drop = 1;
        panel.setFaults(faults);
        EXPECT_EQ(gestor->receiveGroupBlock(&block, false), c.ok) << gestor->getLastError();
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(bytesOf(codes[static_cast<size_t>(k)].get()),
                      Bytes{static_cast<unsigned char>(k < c.stored ? k + 1 : 200)})
                << k;
        EXPECT_EQ(frames(CommandCode::Read).size(), c.reads);
    }
    gestor->busy = false;
}

TEST_F(CGestorTransfer, CancelKeepsWhatWasReceivedBefore)
{
    CGrup* system = group("System");
    ASSERT_TRUE(gestor->send(groupItem("System")));
    main().findCode("tentrada")->setValue("77");
    main().findCode("abonat")->setValue("4321");
    ASSERT_EQ(system->getCode(2)->getId(), "opcions");
    std::map<CCodi*, Bytes> before;
    for (int i = 0; i < system->getCodeCount(); ++i)
        before[system->getCode(i)] = bytesOf(system->getCode(i));

    // Cancel in the dialog once the third code has been received.
    page.calls.clear();
    int codesSeen = 0;
    progress.onUpdate = [&] {
        if (progress.last().values.empty())
            return;
        if (progress.last().values.back() == 3 && codesSeen++ == 0)
            progress.cancelAtUpdate = progress.updates + 2;
    };
    EXPECT_FALSE(gestor->receive(groupItem("System")));
    EXPECT_EQ(gestor->getLastError(), "Aborted by user");
    // What the page held is committed before the redraw replaces it.
    EXPECT_EQ(page.calls, (std::vector<std::string>{"readAll", "showAll"}));
    EXPECT_FALSE(gestor->busy);
    // The first codes came from the panel, the last ones were never asked for.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bytesOf(system->getCode(i)), panelBytes(system->getCode(i))) << i;
    CCodi* last = system->getCode(system->getCodeCount() - 1);
    EXPECT_EQ(bytesOf(last), before[last]);
}

struct FaultCase {
    const char* name;
    void (*inject)(CPanelSim::Faults&);
    bool succeeds;
};

class SurvivesFaults : public CGestorTransfer, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SurvivesFaults, OnAReceiveAndASendNothingIsStoredWrongly)
{
    const FaultCase& c = GetParam();
    CGrup* system = group("System");
    ASSERT_NE(system, nullptr);
    // The panel holds the defaults, the installation a few other values.
    ASSERT_TRUE(gestor->send(groupItem("System"))) << gestor->getLastError();
    main().findCode("tentrada")->setValue("77");
    main().findCode("abonat")->setValue("4321");
    std::map<CCodi*, Bytes> before;
    for (int i = 0; i < system->getCodeCount(); ++i)
        before[system->getCode(i)] = bytesOf(system->getCode(i));
    ASSERT_NE(before[main().findCode("tentrada")], panelBytes(main().findCode("tentrada")));

    c.inject(panel.faults());
    const bool received = gestor->receive(groupItem("System"));
    EXPECT_EQ(received, c.succeeds) << gestor->getLastError();
    for (int i = 0; i < system->getCodeCount(); ++i) {
        CCodi* code = system->getCode(i);
        // Each code holds either its old value or exactly the panel's.
        const Bytes now = bytesOf(code);
        EXPECT_TRUE(now == before[code] || now == panelBytes(code)) << "code " << code->getKpAddress();
        if (received) {
            EXPECT_EQ(now, panelBytes(code));
        }
    }
    EXPECT_FALSE(gestor->busy);

    if (!gestor->isConnected())
        return;
    main().findCode("tentrada")->setValue("78");
    panel.faults() = CPanelSim::Faults();
    c.inject(panel.faults());
    const bool sent = gestor->send(groupItem("System"));
    if (sent) {
        for (int i = 0; i < system->getCodeCount(); ++i)
            EXPECT_EQ(panelBytes(system->getCode(i)), bytesOf(system->getCode(i)));
    }
    EXPECT_FALSE(gestor->busy);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SurvivesFaults,
    ::testing::Values(
        FaultCase{"Nak", [](CPanelSim::Faults& f) { f.nak = 1; }, true},
        FaultCase{"BadCrc", [](CPanelSim::Faults& f) { f.badCrc = 1; }, true},
        FaultCase{"DroppedReply", [](CPanelSim::Faults& f) { f.drop = 1; }, true},
        FaultCase{"RepeatedReply", [](CPanelSim::Faults& f) { f.repeat = 2; }, true},
        FaultCase{"TruncatedReply", [](CPanelSim::Faults& f) { f.truncate = 1; }, true},
        FaultCase{"ReplyWithoutData", [](CPanelSim::Faults& f) { f.emptyReply = 1; }, false},
        FaultCase{"LaterReplyDropped", [](CPanelSim::Faults& f) { f.dropAfter = 1; f.drop = 1; }, true},
        FaultCase{"AnswerFromAnotherStation", [](CPanelSim::Faults& f) { f.foreignSource = 1; }, true},
        FaultCase{"Silence", [](CPanelSim::Faults& f) { f.silence = 100; }, false},
        FaultCase{"ClosedConnection", [](CPanelSim::Faults& f) { f.closed = true; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CGestorTransfer, AValueWithoutPanelFormIsNeitherSentNorVerified)
{
    // The panel holds what the installation holds, but for one value.
    ASSERT_TRUE(gestor->send(groupItem("System"))) << gestor->getLastError();
    CCodi* entry = main().findCode("tentrada");
    ASSERT_EQ(entry->getType(), 2);
    entry->setValue("300");
    ASSERT_EQ(entry->valueToBytes(), nullptr);
    const int before = writeFrames();
    EXPECT_FALSE(gestor->send(groupItem("System")));
    // A send says what the type takes.
    EXPECT_EQ(gestor->getLastError(),
              "Value 300 of code " + entry->getKpAddress() + " is not valid: a number from 0 to 255");
    const std::string text = "Value of code " + entry->getKpAddress() + " can not be sent to the panel";
    EXPECT_EQ(writeFrames(), before);
    EXPECT_FALSE(gestor->verify(groupItem("System")));
    EXPECT_EQ(gestor->getLastError(), text);
}

// A file can bring a value its type cannot hold: nothing of it reaches the
// panel, whether the code goes alone, in a block, or is placed by the panel.
TEST_F(CGestorTransfer, AValueItsTypeCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    const std::string quarters = "a time of day H:MM from 0:00 to 24:45, minutes 00, 15, 30 or 45";
    CCodi* single = main().findCode("autoarm");
    ASSERT_TRUE(single && single->getType() == CCodi::TypeHoraQuart);

    // Four times of day two bytes apart.
    std::vector<std::unique_ptr<CCodi>> times;
    CGrup block;
    block.setSeguits();
    block.setDistancia(2);
    block.setDescr("Times");
    for (int k = 0; k < 4; ++k) {
        times.push_back(std::make_unique<CCodi>());
        times.back()->setType(CCodi::TypeHoraQuart);
        times.back()->setMemory(CCodi::MemoryEeprom);
        times.back()->setAddress("0400");
        times.back()->setKpAddress("005" + intToString(k));
        times.back()->setValue("6:15");
        block.addCode(times.back().get());
    }

    // Untyped until the panel reports a four-digit hexadecimal code at 0210
    // for its keypad address.
    CCodi unplaced;
    unplaced.setKpAddress("0077");
    panel.setDescriptor(0x77, 0x18 | 0x02, 0x10);

    struct Case {
        const char* name;
        CCodi* code;
        std::string value;
        std::function<bool()> send;
        int address;
        std::string fault;
    } cases[] = {
        {"single code", single, "22:10", [&] { return gestor->sendCode(single); }, eepromAddress(single), quarters},
        {"code of a block", times[2].get(), "7:20", [&] { return gestor->sendGroupBlock(&block); }, 0x0400,
         quarters},
        {"code placed by the panel", &unplaced, "+34", [&] { return gestor->sendCode(&unplaced); }, 0x0210,
         "hexadecimal digits 0-9 A-F only"},
    };
    const Bytes marks(16, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.writeEeprom(c.address, marks);
        panel.clearReceived();
        c.code->setValue(c.value);
        ASSERT_EQ(c.code->getValue(), c.value);
        gestor->currentComponent = &main();
        gestor->busy = true;
        EXPECT_FALSE(c.send());
        gestor->busy = false;
        EXPECT_EQ(gestor->getLastError(),
                  "Value " + c.value + " of code " + c.code->getKpAddress() + " is not valid: " + c.fault);
        EXPECT_EQ(writeFrames(), 0);
        EXPECT_EQ(panel.readEeprom(c.address, static_cast<int>(marks.size())), marks);
    }
}

// One value that cannot go to the panel stops the whole Send before its first
// write: the panel keeps its programming as it was, not half of the new one.
TEST_F(CGestorTransfer, ASendIsRefusedBeforeItsFirstWriteWhenAnyOfItsValuesCannotGo)
{
    const std::string quarters = "a time of day H:MM from 0:00 to 24:45, minutes 00, 15, 30 or 45";
    CCodi* arming = main().findCode("autoarm");
    CCodi* guard = main().findCode("nusuari4");
    ASSERT_EQ(group("System")->getCode(8), arming);
    struct Case {
        const char* name;
        const char* group;
        std::function<void()> prepare;
        std::string error;
    } cases[] = {
        {"a time typed between quarters", "System", [&] { arming->setValue("9:20"); },
         "Value 9:20 of code 0009 is not valid: " + quarters},
        {"a time the panel gave beyond a day", "System",
         [&] {
             panel.writeEeprom(eepromAddress(arming), Bytes{128});
             ASSERT_TRUE(gestor->receive(groupItem("System"))) << gestor->getLastError();
             ASSERT_EQ(arming->getValue(), "32:00");
         },
         "Value 32:00 of code 0009 is not valid: " + quarters},
        {"a text of the last subgroup", "Alias", [&] { guard->setValue("Guard\xFF"); },
         "Value Guard\xFF" + std::string(10, ' ') +
             " of code 0243 is not valid: at most 16 characters, none of them \xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arming->setValue("22:30");
        guard->setValue("Guard");
        c.prepare();
        panel.clearReceived();
        EXPECT_FALSE(gestor->send(groupItem(c.group)));
        EXPECT_EQ(gestor->getLastError(), c.error);
        EXPECT_EQ(writeFrames(), 0);
        EXPECT_FALSE(gestor->busy);
    }
}

// A model file placing a code where the frames cannot reach would have its
// Send write over other codes: the model is refused when it loads.
TEST_F(CGestorTransfer, AModelWithACodeBeyondWhatTheFramesReachIsRefusedWhenItLoads)
{
    namespace fs = std::filesystem;
    std::ifstream sample(fs::path(KESTRIN_DATA) / "models" / "KX100-2.xml", std::ios::binary);
    std::string model((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
    const std::string place = "<eeprom>1120</eeprom>";
    ASSERT_NE(model.find(place), std::string::npos);
    model.replace(model.find(place), place.size(), "<eeprom>4000</eeprom>");
    fs::remove("models");
    fs::create_directory("models");
    std::ofstream("models/KX100-2.xml", std::ios::binary) << model;

    EXPECT_FALSE(gestor->newInstallation("KX100", "2"));
    EXPECT_EQ(gestor->getLastError(),
              "Can not create model: KX100-2\nCode Installer name (nominst) lies at EEPROM 4000, beyond the panel "
              "memory the frames reach (addresses 0000 to 1FFF, offsets up to 255)");
    EXPECT_EQ(main().getCodeCount(), 0);
}

TEST_F(CGestorTransfer, TheKeypadBarAddressesTheGroupsOwnBusAddress)
{
    CGrup* keypad = group("Keypad");
    ASSERT_TRUE(keypad && keypad->hasBusDir());
    const unsigned char address = static_cast<unsigned char>(hexToInt(keypad->getBusDir()));
    panel.addComponent(address);
    gestor->currentComponent = gestor->installation.getComponentCount() ? gestor->installation.getComponent(0) : nullptr;
    ASSERT_TRUE(gestor->sendGroup(keypad)) << gestor->getLastError();
    EXPECT_EQ(gestor->currentComponent, &main());
    const std::vector<Bytes> writes = frames(CommandCode::DataEeprom);
    ASSERT_EQ(static_cast<int>(writes.size()), keypad->getCodeCount());
    for (const Bytes& frame : writes)
        EXPECT_EQ(destination(frame), address);
    for (int i = 0; i < keypad->getCodeCount(); ++i)
        EXPECT_EQ(panelBytes(keypad->getCode(i), 1), bytesOf(keypad->getCode(i)));

    panel.writeEeprom(eepromAddress(keypad->getCode(0)), Bytes{3}, 1);
    page.calls.clear();
    ASSERT_TRUE(gestor->receiveGroup(keypad)) << gestor->getLastError();
    EXPECT_EQ(bytesOf(keypad->getCode(0)), Bytes{3});
    // What the page held is committed before the redraw replaces it.
    EXPECT_EQ(page.calls, (std::vector<std::string>{"readAll", "showAll"}));

    EXPECT_FALSE(gestor->receiveGroup(group("Service")));
    EXPECT_EQ(gestor->getLastError(), "Nothing to receive");
    EXPECT_FALSE(gestor->sendGroup(group("Counters")));
    EXPECT_EQ(gestor->getLastError(), "Nothing to send");
}

// A further component added at the bus address the Add command offers, 12,
// and its System group sent: the frames go to station 12, which on the local
// bus, TCP/IP, the modem and CRA LINK is no name of the main panel (CSD and
// GPRS address the main panel there). A station at 12 takes them into its
// own memory; without one nobody answers. The main panel's memory stays as
// it was either way.
struct StationCase {
    int type;
    bool stationAt12;
    const char* name;
};

class AComponentAtAnotherAddress : public PanelFixture, public ::testing::WithParamInterface<StationCase> {};

TEST_P(AComponentAtAnotherAddress, IsWrittenThereOrNowhere)
{
    const StationCase& c = GetParam();
    const int station = c.stationAt12 ? panel.addComponent(0x12) : -1;
    ASSERT_TRUE(gestor->addComponent("KX100", "2", "12")) << gestor->getLastError();
    CModel* added = gestor->installation.getComponent(0);
    ASSERT_NE(added, nullptr);
    added->setDescr("Second panel");
    gestor->rebuildTree();
    connectBy(c.type);

    CGrup* system = gestor->treeIndex.getGroup(tree.path({"Second panel", "System"}));
    ASSERT_NE(system, nullptr);
    std::vector<Bytes> mainBefore;
    CGrup* mainSystem = main().getRootGroup().getSubgroup(0);
    for (int i = 0; i < mainSystem->getCodeCount(); ++i)
        mainBefore.push_back(panelBytes(mainSystem->getCode(i)));

    const bool sent = gestor->send(tree.path({"Second panel", "System"}));
    EXPECT_EQ(sent, c.stationAt12) << gestor->getLastError();
    // What goes out goes to station 12: the writes, or, where nobody answers
    // there, the read that learns the station's bit before its first write.
    const std::vector<Bytes> writes = frames(CommandCode::DataEeprom);
    ASSERT_FALSE(writes.empty() && probes() == 0);
    for (const Bytes& frame : writes)
        EXPECT_EQ(destination(frame), 0x12);
    for (const Bytes& frame : panel.receivedCommands(CommandCode::Read))
        EXPECT_EQ(destination(frame), 0x12);
    for (int i = 0; i < mainSystem->getCodeCount(); ++i)
        EXPECT_EQ(panelBytes(mainSystem->getCode(i)), mainBefore[static_cast<size_t>(i)])
            << mainSystem->getCode(i)->getName() << ": the main panel's memory was written";
    if (c.stationAt12) {
        for (int i = 0; i < system->getCodeCount(); ++i)
            if (system->getCode(i)->getMemory() == CCodi::MemoryEeprom)
                EXPECT_EQ(panelBytes(system->getCode(i), station), bytesOf(system->getCode(i)));
    }
}

INSTANTIATE_TEST_SUITE_P(Types, AComponentAtAnotherAddress,
                         ::testing::Values(StationCase{ConnectionType::TCPIP, false, "TcpIpNoStation"},
                                           StationCase{ConnectionType::TCPIP, true, "TcpIpStation"},
                                           StationCase{ConnectionType::Local, false, "LocalNoStation"},
                                           StationCase{ConnectionType::Local, true, "LocalStation"},
                                           StationCase{ConnectionType::CRALINK, false, "CraLinkNoStation"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CGestorTransfer, ApplyAddressesTheItemsComponent)
{
    ASSERT_TRUE(gestor->addComponent("KXE8", "1", "10"));
    panel.addComponent(0x10);
    ASSERT_TRUE(gestor->apply(tree.root)) << gestor->getLastError();
    ASSERT_TRUE(gestor->apply(tree.path({gestor->installation.getComponent(0)->getDescr(), "Expander"})))
        << gestor->getLastError();
    const std::vector<Bytes> applies = frames(CommandCode::Control);
    ASSERT_EQ(applies.size(), 2u);
    EXPECT_EQ(destination(applies[0]), hexToInt(main().getBusDir()));
    EXPECT_EQ(destination(applies[1]), 0x10);
    EXPECT_EQ(applies[1][4], ControlCode::Apply);
    EXPECT_EQ(progress.last().title, "Applying...");
    EXPECT_EQ(progress.last().maximum, 2);

    panel.clearReceived();
    progress.cancelAtUpdate = progress.updates + 1;
    EXPECT_FALSE(gestor->apply(tree.root));
    EXPECT_EQ(gestor->getLastError(), "Aborted by user");
    EXPECT_TRUE(panel.received().empty());
    EXPECT_FALSE(gestor->busy);
}

TEST_F(CGestorTransfer, FactoryCommandsGoToTheCurrentComponent)
{
    gestor->currentComponent = nullptr;
    EXPECT_TRUE(gestor->deepFactoryReset());
    EXPECT_TRUE(gestor->flashToEeprom());
    EXPECT_TRUE(gestor->eepromToFlash());
    EXPECT_EQ(controls(), (std::vector<unsigned char>{ControlCode::DeepFactoryReset,
                                                       ControlCode::RecoverFactoryDefaults,
                                                       ControlCode::StoreFactoryDefaults}));
    for (const Bytes& frame : frames(CommandCode::Control))
        EXPECT_EQ(destination(frame), hexToInt(main().getBusDir()));

    panel.faults().silence = 100;
    EXPECT_FALSE(gestor->deepFactoryReset());
    EXPECT_EQ(gestor->getLastError(), gestor->protocol.getLastError());
    panel.faults().silence = 0;

    ASSERT_TRUE(gestor->disconnect());
    for (bool (CGestor::*command)() : {&CGestor::deepFactoryReset, &CGestor::flashToEeprom, &CGestor::eepromToFlash}) {
        EXPECT_FALSE((gestor.get()->*command)());
        EXPECT_EQ(gestor->getLastError(), "Not connected");
    }
    EXPECT_FALSE(gestor->apply(tree.root));
    EXPECT_EQ(gestor->getLastError(), "Not connected");
}

} // namespace
