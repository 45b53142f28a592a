// A component's bus address names one station. A file may hold another
// (40, with the broadcast bit every device takes; 81, with the sequence bit
// the station at 01 takes): it opens with the component marked, and nothing
// the program does sends a frame anywhere on its behalf. The panel simulator
// holds the site as it was found: the main panel at 01, a KXE8 expander at
// 10 and the keypad group's station at 21.

#include "tests/controller/PanelFixture.h"

#include "model/CGrup.h"
#include "model/CModel.h"

#include <fstream>
#include <functional>
#include <sstream>

namespace {

struct SiteCase {
    const char* name;
    int type;
    const char* expanderAddress;
};

class UnreachableComponent : public PanelFixture, public ::testing::WithParamInterface<SiteCase> {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        panel.setBusAddress(0x01);
        panel.addComponent(0x10);
        panel.addComponent(0x21);
    }

    // The site saved by the program, its expander then given another
    // address by hand (or by another program).
    std::string siteFile(const std::string& mainAddress, const std::string& expanderAddress)
    {
        EXPECT_TRUE(gestor->newInstallation("KX100", "2"));
        main().setBusDir("01");
        EXPECT_TRUE(gestor->addComponent("KXE8", "1", "10")) << gestor->getLastError();
        const std::string file = path("site.qvi");
        EXPECT_TRUE(gestor->saveInstallationAs(file)) << gestor->getLastError();
        std::string text = readFile(file);
        replace(text, "<busdir>01</busdir>", "<busdir>" + mainAddress + "</busdir>");
        replace(text, "<component id=\"10\"", "<component id=\"" + expanderAddress + "\"");
        replace(text, "<busdir>10</busdir>", "<busdir>" + expanderAddress + "</busdir>");
        std::ofstream(file, std::ios::binary) << text;
        gestor->closeInstallation();
        return file;
    }
    static std::string readFile(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void replace(std::string& text, const std::string& from, const std::string& to)
    {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }

    CModel* expander() { return gestor->installation.getComponent(0); }
    TreeItemId itemOf(const CModel* component)
    {
        for (TreeItemId item : tree.items[tree.root].children)
            if (gestor->treeIndex.getComponent(item) == component && gestor->treeIndex.getKind(item) == ItemComponent)
                return item;
        return NoTreeItem;
    }
    TreeItemId childOfKind(TreeItemId parent, TreeItemKind kind)
    {
        for (TreeItemId item : tree.items[parent].children)
            if (gestor->treeIndex.getKind(item) == kind)
                return item;
        return NoTreeItem;
    }

    // Every station's memory, as the panel keeps it while switched off.
    std::vector<CPanelSim::Memory> stations() const
    {
        std::vector<CPanelSim::Memory> all;
        for (int i = 0; i < panel.componentCount(); ++i)
            all.push_back(panel.memory(i));
        return all;
    }
    void expectUnchanged(const std::vector<CPanelSim::Memory>& before) const
    {
        const std::vector<CPanelSim::Memory> after = stations();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            const CPanelSim::Memory& a = before[i];
            const CPanelSim::Memory& b = after[i];
            EXPECT_TRUE(a.eeprom == b.eeprom && a.factory == b.factory && a.flash == b.flash &&
                        a.eventPointer == b.eventPointer)
                << "station " << std::hex << int(a.address) << " was written";
        }
    }
};

TEST_P(UnreachableComponent, OpensMarkedAndNothingIsEverSentOnItsBehalf)
{
    const SiteCase& c = GetParam();
    const std::string file = siteFile("01", c.expanderAddress);
    ASSERT_TRUE(gestor->openInstallation(file)) << gestor->getLastError();
    ASSERT_EQ(gestor->installation.getComponentCount(), 1);
    ASSERT_EQ(expander()->getBusDir(), c.expanderAddress);
    const std::string refusal = std::string("Component KXE8 zone expander has bus address ") + c.expanderAddress +
                                ", which names no station (hexadecimal digits from 0 to 3F): nothing is sent to it";
    // Marked where the installer looks for it, and told in the log.
    const TreeItemId item = itemOf(expander());
    ASSERT_NE(item, NoTreeItem);
    EXPECT_EQ(tree.items[item].label,
              std::string("KXE8 zone expander (bus address ") + c.expanderAddress + " names no station)");
    EXPECT_EQ(logCount(refusal), 1);
    EXPECT_EQ(expander()->getDescr(), "KXE8 zone expander");

    connectBy(c.type);
    const TreeItemId group = childOfKind(item, ItemGroup);
    const TreeItemId state = childOfKind(item, ItemState);
    const TreeItemId events = childOfKind(item, ItemEvents);
    ASSERT_NE(group, NoTreeItem);
    ASSERT_NE(state, NoTreeItem);
    ASSERT_NE(events, NoTreeItem);
    // As it was found: Relay pulse set to 33 before the Send.
    CGrup* options = gestor->treeIndex.getGroup(group);
    ASSERT_NE(options, nullptr);
    CCodi* pulse = nullptr;
    for (int i = 0; i < options->getCodeCount(); ++i)
        if (options->getCode(i)->getDescr() == "Relay pulse (s)")
            pulse = options->getCode(i);
    ASSERT_NE(pulse, nullptr);
    ASSERT_TRUE(pulse->setValue("33"));
    CGestor& g = *gestor;
    const std::vector<std::pair<const char*, std::function<bool()>>> commands = {
        {"Receive the component", [&] { return g.receive(item); }},
        {"Receive a group", [&] { return g.receive(group); }},
        {"Verify a group", [&] { return g.verify(group); }},
        {"Send a group", [&] { return g.send(group); }},
        {"Apply", [&] { return g.apply(item); }},
        {"Receive the state", [&] { return g.receive(state); }},
        {"Receive the events", [&] { return g.receive(events); }},
        {"Show the state page", [&] { return g.readShownPage(state); }},
        {"Bypass", [&] { return g.toggleZoneBypass({0x01, 0x00}, 8); }},
        {"Arm", [&] { return g.armAreas(0x01, true); }},
        {"Output on", [&] { return g.setOutput(0, true); }},
        {"Relay on", [&] { return g.setRelay(0, true); }},
        {"Phone test", [&] { return g.sendPhoneTest(); }},
        {"Set the clock", [&] { return g.setDateTime(); }},
        {"Deep factory reset", [&] { return g.deepFactoryReset(); }},
        {"Flash to EEPROM", [&] { return g.flashToEeprom(); }},
        {"EEPROM to flash", [&] { return g.eepromToFlash(); }},
        {"Event download", [&] { return g.receiveEvents(); }},
        {"State read", [&] { return g.readState(false); }},
        {"Outputs read", [&] { return g.receiveOutputStates(); }},
        {"Analog read", [&] { return g.receiveAnalogMeasures(); }},
    };
    for (const auto& [name, run] : commands) {
        SCOPED_TRACE(name);
        // The commands of the live pages and the menus address the
        // component whose item was selected last.
        g.currentComponent = expander();
        panel.clearReceived();
        const std::vector<CPanelSim::Memory> before = stations();
        EXPECT_FALSE(run());
        EXPECT_EQ(g.getLastError(), refusal);
        EXPECT_TRUE(panel.received().empty()) << panel.received().size() << " frames went out";
        // Checked after each: a later command must not hide what an
        // earlier one wrote.
        expectUnchanged(before);
    }

    // Its live page shown, the refresh keeps the line alive instead.
    gestor->showItem(state);
    panel.clearReceived();
    ASSERT_TRUE(gestor->onPollTimer());
    const std::vector<Bytes> pings = frames(CommandCode::Ping);
    EXPECT_EQ(pings.size(), panel.received().size());
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(destination(pings[0]), c.type == ConnectionType::Local ? 0x01 : 0x15);

    // The rest of the site still works, and the component is mended by
    // adding it again at its station.
    CGrup* system = main().getRootGroup().getSubgroup(0);
    ASSERT_TRUE(gestor->send(tree.path({"KX100 panel", system->getDescr()}))) << gestor->getLastError();
    for (const Bytes& frame : frames(CommandCode::DataEeprom))
        EXPECT_EQ(destination(frame), 0x01);
    ASSERT_TRUE(gestor->removeComponent(0));
    ASSERT_TRUE(gestor->addComponent("KXE8", "1", "10")) << gestor->getLastError();
    panel.clearReceived();
    CGrup* expanderGroup = expander()->getRootGroup().getSubgroup(0);
    ASSERT_TRUE(gestor->send(tree.path({"KXE8 zone expander", expanderGroup->getDescr()}))) << gestor->getLastError();
    ASSERT_FALSE(frames(CommandCode::DataEeprom).empty());
    for (const Bytes& frame : frames(CommandCode::DataEeprom))
        EXPECT_EQ(destination(frame), 0x10);
}

INSTANTIATE_TEST_SUITE_P(Sites, UnreachableComponent,
                         ::testing::Values(SiteCase{"TcpIpBroadcastBit", ConnectionType::TCPIP, "40"},
                                           SiteCase{"TcpIpSequenceBit", ConnectionType::TCPIP, "81"},
                                           SiteCase{"TcpIpBoth", ConnectionType::TCPIP, "FF"},
                                           SiteCase{"LocalBroadcastBit", ConnectionType::Local, "40"},
                                           SiteCase{"LocalSequenceBit", ConnectionType::Local, "81"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file is the installer's: it is saved again as it was read, so that
// nothing they keep in it is lost while the component waits to be mended.
TEST_F(UnreachableComponent, IsSavedAsTheFileHoldsIt)
{
    const std::string file = siteFile("01", "40");
    ASSERT_TRUE(gestor->openInstallation(file)) << gestor->getLastError();
    ASSERT_TRUE(gestor->saveInstallationAs(path("again.qvi"))) << gestor->getLastError();
    EXPECT_EQ(readFile(path("again.qvi")), readFile(file));
}

// The main panel at such an address: the local bus logs in there, so the
// connection is refused before anything goes out; over TCP/IP the login
// goes to the panel's gateway, and then nothing is sent to the main panel.
TEST_F(UnreachableComponent, AMainPanelThatNamesNoStationIsNeverAddressed)
{
    const std::string file = siteFile("40", "10");
    ASSERT_TRUE(gestor->openInstallation(file)) << gestor->getLastError();
    const std::string refusal = "Component KX100 panel has bus address 40, which names no station "
                                "(hexadecimal digits from 0 to 3F): nothing is sent to it";
    EXPECT_EQ(tree.items[itemOf(&main())].label, "KX100 panel (bus address 40 names no station)");
    const std::vector<CPanelSim::Memory> before = stations();

    configure(ConnectionType::Local);
    EXPECT_FALSE(gestor->connect());
    EXPECT_EQ(gestor->getLastError(), refusal);
    EXPECT_FALSE(gestor->isConnected());
    EXPECT_TRUE(panel.received().empty());

    connectBy(ConnectionType::TCPIP);
    CGrup* system = main().getRootGroup().getSubgroup(0);
    EXPECT_FALSE(gestor->send(tree.path({"KX100 panel (bus address 40 names no station)", system->getDescr()})));
    EXPECT_EQ(gestor->getLastError(), refusal);
    // The keypad bar with its field left empty addresses the main panel.
    CGrup bar;
    CCodi code;
    bar.addCode(&code);
    code.setKpAddress("0004");
    code.setValue("7");
    EXPECT_FALSE(gestor->sendGroup(&bar));
    EXPECT_EQ(gestor->getLastError(), refusal);
    EXPECT_TRUE(panel.received().empty());
    expectUnchanged(before);

    // A station typed into the bar is reached all the same; one that names
    // none is refused by the controller too, whoever hands it over.
    bar.setBusDir("10");
    gestor->sendGroup(&bar);
    const std::vector<Bytes> asked = frames(CommandCode::ResolveAddress);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(destination(asked[0]), 0x10);
    bar.setBusDir("81");
    panel.clearReceived();
    EXPECT_FALSE(gestor->sendGroup(&bar));
    EXPECT_EQ(gestor->getLastError(), "Group has bus address 81, which names no station "
                                      "(hexadecimal digits from 0 to 3F): nothing is sent to it");
    EXPECT_TRUE(panel.received().empty());
}

} // namespace
