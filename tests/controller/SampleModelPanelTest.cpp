// The simulator filled from the sample main panel's model file, as the demo
// serves it, against the whole main component on every connection type: the
// keypad group talks to its own bus address, where a station of its own
// keeps its own memory.

#include "tests/controller/PanelFixture.h"

#include "model/CCodi.h"
#include "model/CGrup.h"
#include "tools/panelsim/SimModel.h"

namespace {

class SampleModelPanel : public PanelFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        std::string error;
        ASSERT_TRUE(SimModel::load(panel, std::string(KESTRIN_DATA) + "/models/KX100-2.xml", 0, error)) << error;
    }

    CGrup* keypad() { return gestor->treeIndex.getGroup(tree.path({main().getDescr(), "Keypad"})); }
};

TEST_P(SampleModelPanel, ReceivesSendsAndVerifiesTheKeypadAtItsOwnStation)
{
    CGrup* group = keypad();
    ASSERT_TRUE(group && group->hasBusDir());
    CCodi* backlight = group->getCode(0);
    const int address = hexToInt(backlight->getAddress());
    // The same address in the panel's own memory holds something else.
    panel.writeEeprom(address, {0x33});

    connectBy(GetParam());
    backlight->setValue("9");
    ASSERT_TRUE(gestor->receive(tree.child(tree.root, main().getDescr()))) << gestor->getLastError();
    EXPECT_EQ(backlight->getValue(), "005") << "the keypad's default, not the panel's byte";
    const int station = panel.componentAt(static_cast<unsigned char>(hexToInt(group->getBusDir())));
    ASSERT_GT(station, 0) << "the keypad answers apart from the panel";

    backlight->setValue("7");
    ASSERT_TRUE(gestor->send(tree.path({main().getDescr(), "Keypad"}))) << gestor->getLastError();
    EXPECT_EQ(panel.readEeprom(address, 1, station), Bytes{7});
    EXPECT_EQ(panel.readEeprom(address, 1), Bytes{0x33});
    EXPECT_TRUE(gestor->verify(tree.path({main().getDescr(), "Keypad"}))) << gestor->getLastError();
    ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();
}

INSTANTIATE_TEST_SUITE_P(Types, SampleModelPanel,
                         ::testing::Values(ConnectionType::Local, ConnectionType::Modem, ConnectionType::CSD,
                                           ConnectionType::TCPIP, ConnectionType::GPRS, ConnectionType::CRALINK));

}  // namespace
