// The installation tree, its index and the editing page of the selected item.

#include "controller/CGestor.h"

#include "model/CEstat.h"
#include "model/CEvents.h"
#include "model/CFlashGrup.h"
#include "model/CGrup.h"
#include "model/CModel.h"

namespace {

// The comparison is exact, case included, so "zones" does not match "Zones".
bool isOneOf(const std::string& text, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (text == name)
            return true;
    return false;
}

} // namespace

// buildingAliases points at a value inside componentAliases, so it is dropped together with the
// map; left alone it would dangle.
void CGestor::clearAliasGroups()
{
    componentAliases.clear();
    buildingAliases = nullptr;
}

// Looks up with find rather than operator[], so asking about a component adds no entry. A
// component without one, null included, gets a default AliasGroups.
CGestor::AliasGroups CGestor::aliasGroupsOf(const CModel* component) const
{
    const auto found = componentAliases.find(component);
    return found != componentAliases.end() ? found->second : AliasGroups();
}

void CGestor::clearTreeAndPage()
{
    // The page and the index let go of the records first, so a selection
    // event the tree fires while its items go away finds nothing to commit.
    if (panelEdit)
        panelEdit->clear();
    monitoring = false;
    shownItem = NoTreeItem;
    treeIndex.clear();
    clearAliasGroups();
    if (treeCtrl)
        treeCtrl->deleteAllItems();
}

// Starts from an empty tree and index, because the index refuses an item id it already holds and
// keeps raw pointers to the installation's objects. The clearing happens even when there is no
// tree control to fill.
void CGestor::rebuildTree()
{
    clearTreeAndPage();
    if (!treeCtrl)
        return;
    CDades& dades = installation.getDades();
    const TreeItemId root = treeCtrl->addRoot(dades.getNomInstal(), treeIcons[ImageHouse], -1);
    const TreeItemId data = treeCtrl->appendItem(root, "Data", treeIcons[ImageSheet], -1);
    treeIndex.addData(data, &dades);
    treeIndex.addRoot(root);
    addComponentItems(root, &installation.getMainComponent());
    for (int i = 0; i < installation.getComponentCount(); ++i)
        addComponentItems(root, installation.getComponent(i));
    treeCtrl->expand(root);
}

// A component described as "Panel" that is not addressable reads "Panel (no bus address)" when its
// bus address is empty, and "Panel (bus address 99 names no station)" when that address is "99".
std::string CGestor::treeLabel(const CModel& component)
{
    // A component that frames may not reach says so where the installer
    // looks for it.
    std::string label = component.getDescr();
    if (!isAddressable(&component)) {
        label += component.getBusDir().empty() ? " (no bus address)"
                                               : " (bus address " + component.getBusDir() + " names no station)";
    }
    return label;
}

// Adds one component with its groups, flash groups, state pages and events. The component's item
// is registered before its children, whose component is later found by climbing to it.
void CGestor::addComponentItems(TreeItemId parent, CModel* component)
{
    if (!component || !treeCtrl)
        return;
    const TreeItemId item = treeCtrl->appendItem(parent, treeLabel(*component), treeIcons[ImageDevice], -1);
    treeIndex.addComponent(item, component);
    // operator[] creates the component's entry here, and addGroupItems fills it through the
    // pointer while it walks the groups.
    buildingAliases = &componentAliases[component];
    CGrup& root = component->getRootGroup();
    for (int i = 0; i < root.getSubgroupCount(); ++i) {
        CGrup* top = root.getSubgroup(i);
        if (!top)
            continue;
        // Stays set for the whole walk below this top group, so that deeper calls of addGroupItems
        // still know which branch they are in.
        topGroupName = top->getDescr();
        addGroupItems(item, top);
    }
    // Must come before addStatePages, which also calls addGroupItems: topGroupName still holds the
    // last top group's name, and if that were "Alias", a state group called "Zones" would replace
    // the real one.
    buildingAliases = nullptr;
    for (int i = 0; i < component->getFlashGroupCount(); ++i)
        addFlashGroupItem(item, component->getFlashGroup(i));
    addStatePages(item, component);
    // A capacity of -1 means the component gets no "Events" item; a capacity of 0 still gets one.
    if (component->getEvents().getCapacity() != -1) {
        const TreeItemId events = treeCtrl->appendItem(item, "Events", treeIcons[ImageGrid], -1);
        treeIndex.addEvents(events, &component->getEvents());
    }
}

// Adds the group, then its subgroups depth first. On the way it notes the zone, area, output and
// user groups of an alias branch, which showItem later hands to the state and event panels.
void CGestor::addGroupItems(TreeItemId parent, CGrup* group)
{
    if (!group || !treeCtrl)
        return;
    const TreeItemId item = treeCtrl->appendItem(parent, group->getDescr(), treeIcons[ImageClosedFolder],
                                                 treeIcons[ImageOpenFolder]);
    treeIndex.addGroup(item, group);
    log.writeText("\ngrup: " + group->getDescr());
    // Tests the top group and not the direct parent, so a match counts at any depth below it. If
    // two groups match the same role, the last one visited is kept.
    const bool underAlias = buildingAliases && (topGroupName == "Alias" || topGroupName == "Alias SMS");
    for (int i = 0; i < group->getSubgroupCount(); ++i) {
        CGrup* sub = group->getSubgroup(i);
        if (!sub)
            continue;
        // The names are matched in several languages. A subgroup that matches none of them is
        // still added to the tree; it just fills no alias role.
        if (underAlias) {
            const std::string& name = sub->getDescr();
            if (isOneOf(name, {"Zones", "Zonas"}))
                buildingAliases->zones = sub;
            else if (isOneOf(name, {"Areas", "Secteurs"}))
                buildingAliases->areas = sub;
            else if (isOneOf(name, {"Salidas", "Outputs", "Sorties"}))
                buildingAliases->outputs = sub;
            else if (isOneOf(name, {"Usuarios", "Users", "Utilisateurs"}))
                buildingAliases->users = sub;
        }
        addGroupItems(item, sub);
    }
}

// Unlike addGroupItems this adds a single item and goes no deeper.
void CGestor::addFlashGroupItem(TreeItemId parent, CFlashGrup* flashGroup)
{
    if (!flashGroup || !treeCtrl)
        return;
    const TreeItemId item = treeCtrl->appendItem(parent, flashGroup->getDescr(), treeIcons[ImageClosedFolder],
                                                 treeIcons[ImageOpenFolder]);
    treeIndex.addFlashGroup(item, flashGroup);
    log.writeText("\ngrupFlash: " + flashGroup->getDescr());
}

// The "State" item is added even if no page below it is present. Only that item carries the CEstat
// pointer; its pages find it by climbing to their parent.
void CGestor::addStatePages(TreeItemId parent, CModel* component)
{
    if (!component || !treeCtrl)
        return;
    CEstat& state = component->getState();
    const TreeItemId stateItem = treeCtrl->appendItem(parent, "State", treeIcons[ImageGrid], -1);
    treeIndex.addState(stateItem, &state);
    struct Page {
        bool present;
        const char* label;
        StatePageKind kind;
    };
    const Page pages[] = {
        {state.hasGeneral(), "General", PageGeneral},
        {state.hasWireless(), "Wireless", PageWireless},
        {state.hasOutputs(), "Outputs", PageOutputs},
        {state.hasAnalog(), "Analog data", PageAnalog},
        {state.hasGraphicState(), "Graphic", PageGraphic},
    };
    for (const Page& page : pages) {
        if (!page.present)
            continue;
        const TreeItemId item = treeCtrl->appendItem(stateItem, page.label, treeIcons[ImageClosedFolder],
                                                     treeIcons[ImageOpenFolder]);
        // Stores just the page's kind, as a value, since there is no object of its own to point
        // to.
        treeIndex.addStatePage(item, page.kind);
    }
    // These groups are registered as ordinary ItemGroup items, so selecting one opens the same
    // code or bit page as a programming group.
    CGrup& stateRoot = component->getStateRootGroup();
    for (int i = 0; i < stateRoot.getSubgroupCount(); ++i)
        addGroupItems(stateItem, stateRoot.getSubgroup(i));
}

// readAll has to run before clear, while the panels still hold what was typed. clearTreeAndPage,
// by contrast, clears without reading.
void CGestor::commitAndClearPage()
{
    if (!panelEdit)
        return;
    panelEdit->readAll();
    panelEdit->clear();
    shownItem = NoTreeItem;
}

// Leaves the old page and builds the one for the new item: read the panels, clear them, add the
// new ones, then ask the panel for live values if connected. An item the index does not know
// counts as ItemRoot and gives an empty page.
void CGestor::showItem(TreeItemId item)
{
    if (!panelEdit)
        return;
    panelEdit->readAll();
    // Falls between readAll and clear on purpose: the name has just been read from the page, and
    // after clear the page no longer has a record to ask. The root item then shows the edited
    // installation name.
    if (CDades* shown = panelEdit->getDades()) {
        const TreeItemId root = treeIndex.getRootItem();
        if (treeCtrl && root != NoTreeItem)
            treeCtrl->setItemText(root, shown->getNomInstal());
    }
    panelEdit->clear();
    monitoring = false;
    shownItem = item;

    const TreeItemKind kind = treeIndex.getKind(item);
    // For items outside any component, such as the root or "Data", getComponent is null and the
    // alias groups are the default ones.
    const AliasGroups names = aliasGroupsOf(treeIndex.getComponent(item));
    // A group may hold hundreds of codes: the page is laid out once, with
    // all its panels.
    panelEdit->beginAssembly();
    // Each case leaves with break and not return, so that endAssembly below is reached for every
    // kind of item.
    switch (kind) {
    case ItemData:
        panelEdit->setTitle("Data");
        panelEdit->addDadesPanel(treeIndex.getData(item));
        break;
    case ItemGroup: {
        CGrup* group = treeIndex.getGroup(item);
        if (!group)
            break;
        panelEdit->setTitle(group->getDescr());
        // A bit group is edited as a whole in one panel; any other group gets one panel per code.
        if (group->isBits()) {
            panelEdit->addBitGrupPanel(group);
        } else {
            for (int i = 0; i < group->getCodeCount(); ++i)
                panelEdit->addCodiPanel(group->getCode(i));
        }
        break;
    }
    // A component's page is only a title, and it shows the model id, where the tree shows the
    // description.
    case ItemComponent:
        if (CModel* component = treeIndex.getComponent(item))
            panelEdit->setTitle(component->getModelId());
        break;
    case ItemState:
        panelEdit->setTitle("State");
        panelEdit->addEstatPanel(treeIndex.getState(item), this, names.zones, names.areas, names.outputs);
        // Set for the "State", "General" and "Graphic" pages; the other pages leave it false, as
        // it was reset above.
        monitoring = true;
        break;
    case ItemStatePage: {
        CEstat* state = treeIndex.getState(item);
        if (!state)
            break;
        switch (treeIndex.getStatePage(item)) {
        case PageGeneral:
            panelEdit->setTitle("General");
            panelEdit->addEstatPanel(state, this, names.zones, names.areas, names.outputs);
            monitoring = true;
            break;
        case PageWireless:
            panelEdit->setTitle("Wireless");
            panelEdit->addVRPanel(state);
            break;
        case PageOutputs:
            panelEdit->setTitle("Outputs");
            for (int i = 0; i < state->getOutputCount(); ++i)
                panelEdit->addMesuraPanel(state->getOutput(i));
            break;
        case PageAnalog:
            panelEdit->setTitle("Analogl Measures");
            for (int i = 0; i < state->getAnalogCount(); ++i)
                panelEdit->addMesuraPanel(state->getAnalog(i));
            break;
        case PageGraphic:
            panelEdit->setTitle("Graphic");
            panelEdit->addGraficPanel(state, this, names.zones, names.areas, names.outputs);
            monitoring = true;
            break;
        default:
            break;
        }
        break;
    }
    case ItemEvents:
        panelEdit->setTitle("Events");
        panelEdit->addEventsPanel(treeIndex.getEvents(item), names.zones, names.areas, names.users);
        break;
    case ItemFlashGroup:
        if (CFlashGrup* flash = treeIndex.getFlashGroup(item)) {
            panelEdit->setTitle(flash->getDescr());
            panelEdit->addFlashGrupPanel(flash);
        }
        break;
    default:
        break;
    }
    panelEdit->endAssembly();
    // Relies on the numeric order of TreeItemKind: ItemRoot (0) and ItemData (1) lie below
    // ItemGroup (2) and keep the component chosen before. A new kind placed ahead of ItemGroup
    // would join them.
    if (kind >= ItemGroup)
        currentComponent = treeIndex.getComponent(item);
    // A live page shows nothing until the panel reported it: it asks now. A
    // read that fails is left to the refreshes, as one of theirs would be.
    if (connected)
        readShownPage(item);
}

// Groups below "State" are ItemGroup too, so they get the programming menu and not the
// receive-only one of their parent.
TreeMenuKind CGestor::getItemMenuKind(TreeItemId item)
{
    switch (treeIndex.getKind(item)) {
    case ItemGroup:
    case ItemFlashGroup:
        return MenuProgramming;
    case ItemRoot:
        return MenuInstallation;
    case ItemState:
    case ItemStatePage:
    case ItemEvents:
        return MenuReceiveOnly;
    case ItemComponent:
        return MenuComponent;
    default:
        return MenuNone;
    }
}

// Gives the component itself or the one the item lies under, and null for the root and "Data".
CModel* CGestor::getItemComponent(TreeItemId item)
{
    return treeIndex.getComponent(item);
}
