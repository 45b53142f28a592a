// A block group lies where its first code lies. A model may leave that code
// without a memory address for the panel to place through its keypad
// address, as single codes are placed: the block is then read, written and
// verified there, and where the panel gives no place the frames reach, the
// transfer is refused naming the group and nothing of it goes out.

#include "tests/controller/PanelFixture.h"

#include "model/CCodi.h"
#include "model/CGrup.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The sample panel's holiday schedule: four nibble4 codes, keypad addresses
// 0048-004B, one after the other from its first code's place.
constexpr int HolidaysKeypad = 0x0048;

class BlockPlaceFixture : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // The sample model with the block's first code left to the panel.
        namespace fs = std::filesystem;
        std::ifstream sample(fs::path(KESTRIN_DATA) / "models" / "KX100-2.xml", std::ios::binary);
        std::string model((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
        const std::string place = "<eeprom>0188</eeprom>";
        ASSERT_NE(model.find(place), std::string::npos);
        model.erase(model.find(place), place.size());
        fs::remove("models");
        fs::create_directory("models");
        std::ofstream("models/KX100-2.xml", std::ios::binary) << model;
        ASSERT_TRUE(gestor->newInstallation("KX100", "2")) << gestor->getLastError();

        holidays = gestor->treeIndex.getGroup(holidaysItem());
        ASSERT_TRUE(holidays && holidays->isSeguits() && holidays->getCodeCount() == 4);
        first = holidays->getCode(0);
        ASSERT_TRUE(first->getAddress().empty());
        ASSERT_EQ(first->getKpAddress(), "0048");
        // What the panel keeps at its first bytes, which no block may touch.
        panel.writeEeprom(0x0000, kept);
        connectBy(ConnectionType::TCPIP);
    }

    TreeItemId holidaysItem() { return tree.path({main().getDescr(), "Holiday schedule"}); }
    int writeFrames() const
    {
        return static_cast<int>(frames(CommandCode::DataEeprom).size() + frames(CommandCode::DataRam).size());
    }

    const Bytes kept = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8};
    CGrup* holidays = nullptr;
    CCodi* first = nullptr;
};

class BlockPlace : public AgainstEveryPanel<BlockPlaceFixture> {};
INSTANTIATE_TEST_SUITE_P(Panels, BlockPlace, ::testing::ValuesIn(EveryReplyOffsets), replyOffsetsName);

TEST_P(BlockPlace, ABlockIsReadWrittenAndVerifiedWhereThePanelPlacesItsFirstCode)
{
    // Nibble4 codes from 0300.
    panel.setDescriptor(HolidaysKeypad, 0x1B, 0x00);
    panel.writeEeprom(0x0300, {0x25, 0x12, 0x01, 0x01, 0x06, 0x01, 0x24, 0x06});

    ASSERT_TRUE(gestor->receive(holidaysItem())) << gestor->getLastError();
    EXPECT_EQ(first->getAddress(), "0300");
    const std::vector<std::string> received = {"2512", "0101", "0601", "2406"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(holidays->getCode(k)->getValue(), received[k]) << k;
    const std::vector<Bytes> reads = frames(CommandCode::Read);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ((reads[0][4] & 0x3F) * 256 + reads[0][5], 0x0300);

    const std::vector<std::string> sent = {"1508", "0111", "0812", "3112"};
    for (int k = 0; k < 4; ++k)
        holidays->getCode(k)->setValue(sent[k]);
    ASSERT_TRUE(gestor->send(holidaysItem())) << gestor->getLastError();
    EXPECT_EQ(panel.readEeprom(0x0300, 8), (Bytes{0x15, 0x08, 0x01, 0x11, 0x08, 0x12, 0x31, 0x12}));
    EXPECT_EQ(panel.readEeprom(0x0000, 8), kept);
    EXPECT_TRUE(gestor->verify(holidaysItem())) << gestor->getLastError();

    // The place is asked once and kept, as a single code's is.
    EXPECT_EQ(frames(CommandCode::ResolveAddress).size(), 1u);
    EXPECT_EQ(writeFrames(), 1);
}

// The panel gives no place for the block (a descriptor no code takes), or
// one whose later codes lie beyond what the frames reach (a 16-byte text at
// 1FF0 makes the stride 16): Send, Receive and Verify are refused naming
// the group, and the first code is left as it was.
TEST_P(BlockPlace, ABlockThePanelGivesNoPlaceIsNeitherWrittenNorRead)
{
    const std::string noPlace = "Block group Holiday schedule has no place in the panel memory: ";
    struct Case {
        const char* name;
        bool described;
        unsigned char b0;
        unsigned char b1;
        std::string error;
    } cases[] = {
        {"keypad address the panel does not know", false, 0, 0, noPlace + "Not valid address"},
        {"RAM of no code type", true, 0x60, 0x10, noPlace + "Not valid address"},
        {"later codes past the last byte", true, 0x40, 0xFF,
         noPlace + "the panel places code 0049 at EEPROM 2000, beyond the panel memory the frames reach "
                   "(addresses 0000 to 1FFF, offsets up to 255)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.described)
            panel.setDescriptor(HolidaysKeypad, c.b0, c.b1);
        first->setValue("2512");
        const int memoryBefore = first->getMemory();
        panel.clearReceived();
        for (const char* operation : {"send", "receive", "verify"}) {
            SCOPED_TRACE(operation);
            const std::string op = operation;
            EXPECT_FALSE(op == "send"      ? gestor->send(holidaysItem())
                         : op == "receive" ? gestor->receive(holidaysItem())
                                           : gestor->verify(holidaysItem()));
            EXPECT_EQ(gestor->getLastError(), c.error);
            EXPECT_TRUE(first->getAddress().empty());
            EXPECT_EQ(first->getMemory(), memoryBefore);
            EXPECT_EQ(first->getType(), CCodi::TypeNibble4);
            EXPECT_EQ(first->getValue(), "2512");
            EXPECT_FALSE(gestor->busy);
        }
        EXPECT_EQ(writeFrames(), 0);
        EXPECT_TRUE(frames(CommandCode::Read).empty());
        EXPECT_EQ(panel.readEeprom(0x0000, 8), kept);
    }
}

// A single code placed by the panel: a place refused puts back its address,
// its memory kind and the type its value was given in, so that a later
// lookup starts from the code as the model made it.
class CodePlace : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        connectBy(ConnectionType::TCPIP);
    }
};

TEST_F(CodePlace, ARefusedPlaceLeavesTheCodesAddressMemoryAndType)
{
    const std::string beyond = ", beyond the panel memory the frames reach (addresses 0000 to 1FFF, offsets up to 255)";
    struct Case {
        const char* name;
        const char* keypad;
        int offset;
        std::string error;
    } cases[] = {
        {"descriptor of no kind", "0077", 0, "Not valid address"},
        {"RAM of no code type", "0076", 0, "Not valid address"},
        {"text at 1FF0 with an offset past the last byte", "0FFF", 16,
         "The panel places code 0FFF at EEPROM 1FF0 + offset 16" + beyond},
    };
    panel.setDescriptor(0x0076, 0x60, 0x10);
    gestor->currentComponent = &main();
    gestor->busy = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCodi code;
        code.setKpAddress(c.keypad);
        code.setOffset(c.offset);
        code.setMemory(CCodi::MemoryEeprom);
        code.setType(CCodi::TypeDecimal);
        code.setDefaultValue("7");
        code.setValue("123");
        for (bool sending : {true, false}) {
            SCOPED_TRACE(sending ? "Send" : "Receive");
            EXPECT_FALSE(sending ? gestor->sendCode(&code) : gestor->receiveCode(&code, false));
            EXPECT_EQ(gestor->getLastError(), c.error);
            EXPECT_TRUE(code.getAddress().empty());
            EXPECT_EQ(code.getMemory(), CCodi::MemoryEeprom);
            EXPECT_EQ(code.getType(), CCodi::TypeDecimal);
            EXPECT_EQ(code.getValue(), "123");
            EXPECT_EQ(code.getDefaultValue(), "7");
            EXPECT_EQ(code.updateSize(), 1);
        }
    }
    gestor->busy = false;
    EXPECT_EQ(frames(CommandCode::DataEeprom).size() + frames(CommandCode::DataRam).size(), 0u);
    EXPECT_TRUE(frames(CommandCode::Read).empty());
}

}  // namespace
