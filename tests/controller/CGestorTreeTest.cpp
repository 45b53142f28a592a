/*
 * Builds a two-component installation, then checks that the controller's tree mirrors it and that
 * selecting an item puts the right page on screen. Expected labels and pointers are mostly read
 * from the live model, so the checks follow the sample models. Items are found by label in the
 * fake tree, and gestor->treeIndex must resolve the same ids to the model's own objects. The page
 * tests call showItem and compare the calls and bound addresses the fake page recorded.
 * makeTwoComponentInstallation has to run before the helpers, because expander() dereferences
 * component 0.
 */
#include "tests/controller/ControllerFixture.h"

#include "model/CCodi.h"
#include "model/CEstat.h"
#include "model/CEvents.h"
#include "model/CFlashGrup.h"
#include "model/CGrup.h"
#include "model/CModel.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class CGestorTree : public ControllerFixture {
protected:
    CModel& main() { return gestor->installation.getMainComponent(); }
    // Added components are numbered apart from the main one, so index 0 is the first expander and
    // not the main panel.
    CModel& expander() { return *gestor->installation.getComponent(0); }
    // Finds the item by its label directly below the root, which works only while the two
    // components have different descriptions.
    TreeItemId componentItem(CModel& component) { return tree.child(tree.root, component.getDescr()); }

    // Searches direct subgroups only and returns the first match, or nullptr if there is none. A
    // nested call dereferences the outer result at once, so the outer group must exist.
    CGrup* subgroupNamed(CGrup& parent, const std::string& descr)
    {
        for (int i = 0; i < parent.getSubgroupCount(); ++i)
            if (parent.getSubgroup(i)->getDescr() == descr)
                return parent.getSubgroup(i);
        return nullptr;
    }

    // What the tree must show under a component: its top-level groups, its
    // flash groups, "State" and, with an event memory, "Events".
    std::vector<std::string> expectedChildren(CModel& component)
    {
        std::vector<std::string> labels;
        CGrup& root = component.getRootGroup();
        for (int i = 0; i < root.getSubgroupCount(); ++i)
            labels.push_back(root.getSubgroup(i)->getDescr());
        // Flash groups follow all the subgroups. The mirror test depends on this order when it
        // computes a flash item's position among the children.
        for (int i = 0; i < component.getFlashGroupCount(); ++i)
            labels.push_back(component.getFlashGroup(i)->getDescr());
        labels.push_back("State");
        // A capacity of -1 means the component has no event memory; a capacity of 0 would still
        // give an "Events" item.
        if (component.getEvents().getCapacity() != -1)
            labels.push_back("Events");
        return labels;
    }

    // Every group item stands for its group, with the folder images, and
    // holds one item per subgroup in order.
    void expectGroupItems(TreeItemId item, CGrup* group)
    {
        EXPECT_EQ(gestor->treeIndex.getKind(item), ItemGroup);
        EXPECT_EQ(gestor->treeIndex.getGroup(item), group);
        EXPECT_EQ(tree.items[item].image, gestor->treeIcons[ImageClosedFolder]);
        EXPECT_EQ(tree.items[item].selectedImage, gestor->treeIcons[ImageOpenFolder]);
        // Must be fatal, since the loop indexes children by the group's own count. It leaves only
        // this level of the recursion, so the caller still goes on to the sibling groups.
        ASSERT_EQ(static_cast<int>(tree.items[item].children.size()), group->getSubgroupCount());
        for (int i = 0; i < group->getSubgroupCount(); ++i)
            expectGroupItems(tree.items[item].children[i], group->getSubgroup(i));
    }
};

TEST_F(CGestorTree, MirrorsAnInstallationOfTwoComponents)
{
    makeTwoComponentInstallation();
    EXPECT_EQ(tree.images.size(), 7u);
    EXPECT_EQ(tree.items[tree.root].label, "New Installation");
    EXPECT_EQ(tree.items[tree.root].image, gestor->treeIcons[ImageHouse]);
    EXPECT_TRUE(tree.items[tree.root].expanded);
    // "Data" comes first, then the main panel, then the expanders.
    EXPECT_THAT(tree.childLabels(tree.root), ElementsAre("Data", main().getDescr(), expander().getDescr()));
    EXPECT_EQ(gestor->treeIndex.getKind(tree.root), ItemRoot);
    EXPECT_EQ(gestor->treeIndex.getRootItem(), tree.root);
    const TreeItemId data = tree.child(tree.root, "Data");
    EXPECT_EQ(gestor->treeIndex.getData(data), &gestor->installation.getDades());
    EXPECT_EQ(tree.items[data].image, gestor->treeIcons[ImageSheet]);

    // Both components go through the same checks, so an item wired to the wrong component shows up
    // in at least one round.
    for (CModel* component : {&main(), &expander()}) {
        SCOPED_TRACE(component->getModelId());
        const TreeItemId item = componentItem(*component);
        EXPECT_EQ(gestor->treeIndex.getKind(item), ItemComponent);
        EXPECT_EQ(gestor->treeIndex.getComponent(item), component);
        EXPECT_EQ(tree.items[item].image, gestor->treeIcons[ImageDevice]);
        EXPECT_FALSE(tree.items[item].expanded);
        EXPECT_THAT(tree.childLabels(item), ElementsAreArray(expectedChildren(*component)));
        // The root group has no item of its own: its subgroups hang directly below the component,
        // so subgroup i is child i.
        CGrup& root = component->getRootGroup();
        for (int i = 0; i < root.getSubgroupCount(); ++i)
            expectGroupItems(tree.items[item].children[i], root.getSubgroup(i));
        for (int i = 0; i < component->getFlashGroupCount(); ++i) {
            // Skips the subgroup items that come first: with 5 subgroups, flash group 0 is child
            // 5.
            const TreeItemId flash = tree.items[item].children[root.getSubgroupCount() + i];
            EXPECT_EQ(gestor->treeIndex.getFlashGroup(flash), component->getFlashGroup(i));
            EXPECT_EQ(gestor->treeIndex.getComponent(flash), component);
        }

        const TreeItemId state = tree.child(item, "State");
        EXPECT_EQ(gestor->treeIndex.getState(state), &component->getState());
        EXPECT_EQ(tree.items[state].image, gestor->treeIcons[ImageGrid]);
        const CEstat& estat = component->getState();
        std::vector<std::string> pages;
        // Only pages the state really has are listed, in this fixed order: general and outputs
        // alone give "General", "Outputs". The first entry spells out the pair type because the
        // element type is deduced from it; bare braces alone could not be deduced.
        for (auto [present, label] : {std::pair<bool, const char*>{estat.hasGeneral(), "General"},
                                      {estat.hasWireless(), "Wireless"},
                                      {estat.hasOutputs(), "Outputs"},
                                      {estat.hasAnalog(), "Analog data"},
                                      {estat.hasGraphicState(), "Graphic"}})
            if (present)
                pages.push_back(label);
        // The state's own groups come after the fixed pages, below the same "State" item.
        for (int i = 0; i < component->getStateRootGroup().getSubgroupCount(); ++i)
            pages.push_back(component->getStateRootGroup().getSubgroup(i)->getDescr());
        EXPECT_THAT(tree.childLabels(state), ElementsAreArray(pages));
        for (TreeItemId pageItem : tree.items[state].children) {
            // The children of "State" are a mix of fixed pages and groups. Only the fixed pages
            // are asked for their state, while both kinds must lead to the component.
            if (gestor->treeIndex.getKind(pageItem) == ItemStatePage) {
                EXPECT_EQ(gestor->treeIndex.getState(pageItem), &component->getState());
            }
            EXPECT_EQ(gestor->treeIndex.getComponent(pageItem), component);
        }
    }
    // The leading newline ties the match to the start of a log line, so the word inside another
    // message does not count.
    EXPECT_NE(logPane.text().find("\ngrup: "), std::string::npos);
}

TEST_F(CGestorTree, FindsEachComponentsAliasGroupsBelowItsAliasTopGroups)
{
    makeTwoComponentInstallation();
    // The two components label their alias groups differently ("Alias" with "Zones", "Alias SMS"
    // with "Zonas"), so a lookup has to cope with both and a mix-up cannot go unnoticed.
    CGrup* mainAlias = subgroupNamed(main().getRootGroup(), "Alias");
    CGrup* expanderAlias = subgroupNamed(expander().getRootGroup(), "Alias SMS");
    ASSERT_NE(mainAlias, nullptr);
    ASSERT_NE(expanderAlias, nullptr);
    // The expander, built last, takes nothing from the main panel.
    const CGestor::AliasGroups mainNames = gestor->aliasGroupsOf(&main());
    EXPECT_EQ(mainNames.zones, subgroupNamed(*mainAlias, "Zones"));
    EXPECT_EQ(mainNames.areas, subgroupNamed(*mainAlias, "Areas"));
    EXPECT_EQ(mainNames.outputs, subgroupNamed(*mainAlias, "Outputs"));
    EXPECT_EQ(mainNames.users, subgroupNamed(*mainAlias, "Users"));
    const CGestor::AliasGroups expanderNames = gestor->aliasGroupsOf(&expander());
    EXPECT_EQ(expanderNames.zones, subgroupNamed(*expanderAlias, "Zonas"));
    // The expander has no such groups, and the result must stay null instead of falling back on
    // the main panel's.
    EXPECT_EQ(expanderNames.areas, nullptr);
    EXPECT_EQ(expanderNames.outputs, subgroupNamed(*expanderAlias, "Sorties"));
    EXPECT_EQ(expanderNames.users, nullptr);
    // The top-level group "Zones" of the main panel is no alias group.
    EXPECT_NE(mainNames.zones, subgroupNamed(main().getRootGroup(), "Zones"));

    // Without the expander the main panel keeps its own names; a component
    // the tree does not show has none.
    ASSERT_TRUE(gestor->removeComponent(0));
    // mainAlias was fetched before the removal and is compared again here, so removing the
    // expander must leave the main panel's groups where they are.
    EXPECT_EQ(gestor->aliasGroupsOf(&main()).zones, subgroupNamed(*mainAlias, "Zones"));
    EXPECT_EQ(gestor->aliasGroupsOf(&main()).outputs, subgroupNamed(*mainAlias, "Outputs"));
    EXPECT_EQ(gestor->aliasGroupsOf(nullptr).zones, nullptr);
}

TEST_F(CGestorTree, ShowItemCommitsThenClearsThenBuildsThePageOfEachKindInOneAssembly)
{
    makeTwoComponentInstallation();
    const TreeItemId mainItem = componentItem(main());
    CEstat& state = main().getState();
    CGrup* zoneTypes = subgroupNamed(*subgroupNamed(main().getRootGroup(), "Zones"), "Zone types");
    CGrup* zoneAttributes = subgroupNamed(*subgroupNamed(main().getRootGroup(), "Zones"), "Zone attributes");
    // The case table is built from these groups and pages, so a sample model lacking one of them
    // has to stop the test here.
    ASSERT_TRUE(zoneTypes && zoneAttributes && zoneAttributes->isBits());
    ASSERT_TRUE(state.hasGeneral() && state.hasOutputs() && state.hasAnalog() && state.hasGraphicState());

    // One selection: the page calls expected in order, the addresses bound in order, and whether
    // live monitoring must be on afterwards.
    struct Case {
        TreeItemId item;
        std::vector<std::string> calls;
        std::vector<const void*> bound;
        bool monitoring;
    };
    // A code group gives one "codi" row per code after the three opening calls: with 4 codes, 7
    // calls and 4 bound addresses.
    std::vector<std::string> codeRows = {"readAll", "clear", "title Zone types"};
    std::vector<const void*> codes;
    for (int i = 0; i < zoneTypes->getCodeCount(); ++i) {
        codeRows.push_back("codi");
        codes.push_back(zoneTypes->getCode(i));
    }
    std::vector<std::string> outputRows = {"readAll", "clear", "title Outputs"};
    std::vector<const void*> outputs;
    for (int i = 0; i < state.getOutputCount(); ++i) {
        outputRows.push_back("mesura");
        outputs.push_back(state.getOutput(i));
    }
    std::vector<std::string> analogRows = {"readAll", "clear", "title Analogl Measures"};
    std::vector<const void*> analogs;
    for (int i = 0; i < state.getAnalogCount(); ++i) {
        analogRows.push_back("mesura");
        analogs.push_back(state.getAnalog(i));
    }
    const TreeItemId stateItem = tree.child(mainItem, "State");
    const CGestor::AliasGroups names = gestor->aliasGroupsOf(&main());
    ASSERT_NE(names.zones, nullptr);
    // "State" and its General and Graphic pages all bind these five in this order. The events page
    // takes the users group where these take the outputs group.
    const std::vector<const void*> liveBinding = {&state, gestor.get(), names.zones, names.areas, names.outputs};
    const TreeItemId expanderState = tree.child(componentItem(expander()), "State");
    const CGestor::AliasGroups expanderNames = gestor->aliasGroupsOf(&expander());
    // If both components shared a zones group, the expander's case below could not tell whose
    // names were bound.
    ASSERT_NE(expanderNames.zones, names.zones);
    // Only the "estat" and "grafic" pages switch monitoring on; the Outputs and Analog data rows
    // leave it off although they lie below "State". A component shows just its title, and the root
    // not even that.
    const Case cases[] = {
        {tree.child(tree.root, "Data"), {"readAll", "clear", "title Data", "dades"}, {&gestor->installation.getDades()}, false},
        {tree.path({main().getDescr(), "Zones", "Zone types"}), codeRows, codes, false},
        {tree.path({main().getDescr(), "Zones", "Zone attributes"}), {"readAll", "clear", "title Zone attributes", "bitgrup"}, {zoneAttributes}, false},
        {mainItem, {"readAll", "clear", "title KX100"}, {}, false},
        {stateItem, {"readAll", "clear", "title State", "estat"}, liveBinding, true},
        {tree.child(stateItem, "General"), {"readAll", "clear", "title General", "estat"}, liveBinding, true},
        {tree.child(stateItem, "Graphic"), {"readAll", "clear", "title Graphic", "grafic"}, liveBinding, true},
        {tree.child(stateItem, "Outputs"), outputRows, outputs, false},
        {tree.child(stateItem, "Analog data"), analogRows, analogs, false},
        {tree.child(mainItem, "Events"), {"readAll", "clear", "title Events", "events"},
         {&main().getEvents(), names.zones, names.areas, names.users}, false},
        {expanderState, {"readAll", "clear", "title State", "estat"},
         {&expander().getState(), gestor.get(), expanderNames.zones, expanderNames.areas, expanderNames.outputs}, true},
        {tree.child(mainItem, main().getFlashGroup(0)->getDescr()),
         {"readAll", "clear", "title " + main().getFlashGroup(0)->getDescr(), "flashgrup"}, {main().getFlashGroup(0)}, false},
        {tree.root, {"readAll", "clear"}, {}, false},
    };
    for (const Case& c : cases) {
        // The root's case has only two calls, so there is no title at index 2 to name it by.
        SCOPED_TRACE(c.calls.size() > 2 ? c.calls[2] : "root");
        ASSERT_NE(c.item, NoTreeItem);
        // Starts from the opposite value, so the check passes only if showItem really sets the
        // flag.
        gestor->monitoring = !c.monitoring;
        // The counters add up over the cases and are reset here. The bindings are not, so showItem
        // itself has to drop those of the page before.
        page.calls.clear();
        page.assemblies = 0;
        page.stackedOutside = 0;
        gestor->showItem(c.item);
        EXPECT_EQ(page.calls, c.calls);
        EXPECT_EQ(page.bound, c.bound);
        EXPECT_EQ(gestor->monitoring, c.monitoring);
        // The page is stacked in one assembly, and nothing of it outside.
        EXPECT_EQ(page.stackedOutside, 0);
        // Back at zero, which means the assembly that was opened was also closed.
        EXPECT_EQ(page.assembling, 0);
        EXPECT_EQ(page.assemblies, 1);
    }
}

TEST_F(CGestorTree, SelectingAnItemMakesItsComponentCurrentButRootAndDataKeepIt)
{
    makeTwoComponentInstallation();
    // Selects an item below the expander, so its component has to be found through the parent.
    gestor->showItem(tree.child(componentItem(expander()), "State"));
    EXPECT_EQ(gestor->currentComponent, &expander());
    gestor->showItem(tree.root);
    EXPECT_EQ(gestor->currentComponent, &expander());
    // Keeping the component does not keep monitoring: the state page had turned it on, and the
    // root turns it off.
    EXPECT_FALSE(gestor->monitoring);
    gestor->showItem(tree.child(tree.root, "Data"));
    EXPECT_EQ(gestor->currentComponent, &expander());
    gestor->showItem(componentItem(main()));
    EXPECT_EQ(gestor->currentComponent, &main());
}

TEST_F(CGestorTree, LeavingTheDataFormRelabelsTheRootWithTheEditedName)
{
    makeTwoComponentInstallation();
    gestor->showItem(tree.child(tree.root, "Data"));
    ASSERT_NE(page.dades, nullptr);
    // Plays the user's edit at the moment the form is read. showItem reads before it clears, so
    // the form is still there; the check covers reads with no data form open.
    page.onReadAll = [this] {
        if (page.dades)
            page.dades->setNomInstal("Warehouse North");
    };
    gestor->showItem(componentItem(main()));
    EXPECT_EQ(tree.items[tree.root].label, "Warehouse North");
}

TEST_F(CGestorTree, ASelectionFiredWhileTheTreeIsRebuiltFindsNothingToShow)
{
    makeTwoComponentInstallation();
    const TreeItemId group = tree.path({main().getDescr(), "System"});
    gestor->showItem(group);
    // The toolkit selects another item while it deletes them.
    tree.onDeleteAll = [this, group] {
        page.calls.clear();
        gestor->showItem(group);
    };
    gestor->rebuildTree();
    // The same two calls the root gives: an item the index does not know is shown as an empty
    // page.
    EXPECT_EQ(page.calls, (std::vector<std::string>{"readAll", "clear"}));
    EXPECT_TRUE(page.bound.empty());
}

TEST_F(CGestorTree, GivesEachItemKindItsMenu)
{
    makeTwoComponentInstallation();
    const TreeItemId mainItem = componentItem(main());
    const TreeItemId stateItem = tree.child(mainItem, "State");
    // The made-up id 987654 gets the installation menu because an unregistered item counts as the
    // root kind. Groups and flash groups share the programming menu, while state and events can
    // only be received.
    const std::pair<TreeItemId, TreeMenuKind> cases[] = {
        {tree.root, MenuInstallation},
        {987654, MenuInstallation},
        {tree.child(tree.root, "Data"), MenuNone},
        {tree.path({main().getDescr(), "System"}), MenuProgramming},
        {tree.child(mainItem, main().getFlashGroup(0)->getDescr()), MenuProgramming},
        {mainItem, MenuComponent},
        {stateItem, MenuReceiveOnly},
        {tree.child(stateItem, "General"), MenuReceiveOnly},
        {tree.child(mainItem, "Events"), MenuReceiveOnly},
    };
    for (const auto& [item, menu] : cases)
        EXPECT_EQ(gestor->getItemMenuKind(item), menu) << "item " << item;
    EXPECT_EQ(gestor->getItemComponent(tree.path({main().getDescr(), "System"})), &main());
    // "Data" belongs to the installation, so it has no component to offer.
    EXPECT_EQ(gestor->getItemComponent(tree.child(tree.root, "Data")), nullptr);
}

} // namespace
