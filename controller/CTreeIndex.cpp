/*
 * Ties tree item ids to the model objects they stand for. A flat list of entries gives each item a
 * kind and a position, and that position leads into a separate list for the kind. Components and
 * states are also found from items below them, by climbing the tree control's parents through
 * registered entries. The objects are not owned: clearing forgets the pointers and deletes
 * nothing.
 */
#include "controller/CTreeIndex.h"

namespace {

// Null for an index outside the list, so the getters need no range check of their own.
template <typename T>
T* elementAt(const std::vector<T*>& list, int index)
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    return list[index];
}

// The kinds a climb towards a component may step through. The root, "Data" and plain items are not
// among them and end the climb.
bool belowComponent(TreeItemKind kind)
{
    return kind == ItemGroup || kind == ItemState || kind == ItemStatePage || kind == ItemEvents ||
           kind == ItemFlashGroup;
}

bool belowState(TreeItemKind kind)
{
    return kind == ItemStatePage;
}

} // namespace

CTreeIndex::~CTreeIndex()
{
    clear();
}

// An item can be registered once; a second attempt returns false and leaves the first entry as it
// was.
bool CTreeIndex::add(TreeItemId item, TreeItemKind kind, int index)
{
    if (indexOfItem(item) >= 0)
        return false;
    entries.push_back(CTreeEntry{item, kind, index});
    return true;
}

// Checks for a duplicate before the push, since add would refuse it only afterwards and leave an
// object no entry refers to. The entry gets the object's place: the third group pushed has index
// 2.
template <typename T>
bool CTreeIndex::addObject(TreeItemId item, TreeItemKind kind, std::vector<T>& list, T object)
{
    if (indexOfItem(item) >= 0)
        return false;
    list.push_back(object);
    return add(item, kind, static_cast<int>(list.size()) - 1);
}

bool CTreeIndex::addRoot(TreeItemId item)
{
    return add(item, ItemRoot, 0);
}

bool CTreeIndex::addPlain(TreeItemId item)
{
    return add(item, ItemPlain, 0);
}

bool CTreeIndex::addData(TreeItemId item, CDades* dades)
{
    return addObject(item, ItemData, dataRecords, dades);
}

bool CTreeIndex::addGroup(TreeItemId item, CGrup* group)
{
    return addObject(item, ItemGroup, groups, group);
}

bool CTreeIndex::addComponent(TreeItemId item, CModel* component)
{
    return addObject(item, ItemComponent, components, component);
}

bool CTreeIndex::addState(TreeItemId item, CEstat* state)
{
    return addObject(item, ItemState, states, state);
}

bool CTreeIndex::addStatePage(TreeItemId item, int page)
{
    return addObject(item, ItemStatePage, statePages, page);
}

bool CTreeIndex::addEvents(TreeItemId item, CEvents* events)
{
    return addObject(item, ItemEvents, eventLists, events);
}

bool CTreeIndex::addFlashGroup(TreeItemId item, CFlashGrup* flashGroup)
{
    return addObject(item, ItemFlashGroup, flashGroups, flashGroup);
}

int CTreeIndex::indexOfItem(TreeItemId item) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].item == item)
            return static_cast<int>(i);
    return -1;
}

// The pointer leads into entries, so it holds only until the next add or clear.
const CTreeEntry* CTreeIndex::entryOf(TreeItemId item, TreeItemKind kind) const
{
    const int position = indexOfItem(item);
    if (position < 0 || entries[position].kind != kind)
        return nullptr;
    return &entries[position];
}

// An unknown item reports ItemRoot, the same as the real root; compare with getRootItem to tell
// them apart.
TreeItemKind CTreeIndex::getKind(TreeItemId item) const
{
    const int position = indexOfItem(item);
    return position < 0 ? ItemRoot : entries[position].kind;
}

TreeItemId CTreeIndex::getRootItem() const
{
    for (const CTreeEntry& entry : entries)
        if (entry.kind == ItemRoot)
            return entry.item;
    return NoTreeItem;
}

CDades* CTreeIndex::getData(TreeItemId item) const
{
    const CTreeEntry* entry = entryOf(item, ItemData);
    return entry ? elementAt(dataRecords, entry->index) : nullptr;
}

CGrup* CTreeIndex::getGroup(TreeItemId item) const
{
    const CTreeEntry* entry = entryOf(item, ItemGroup);
    return entry ? elementAt(groups, entry->index) : nullptr;
}

CFlashGrup* CTreeIndex::getFlashGroup(TreeItemId item) const
{
    const CTreeEntry* entry = entryOf(item, ItemFlashGroup);
    return entry ? elementAt(flashGroups, entry->index) : nullptr;
}

CEvents* CTreeIndex::getEvents(TreeItemId item) const
{
    const CTreeEntry* entry = entryOf(item, ItemEvents);
    return entry ? elementAt(eventLists, entry->index) : nullptr;
}

// The 0 returned for an item that is not a state page equals PageNone.
int CTreeIndex::getStatePage(TreeItemId item) const
{
    const CTreeEntry* entry = entryOf(item, ItemStatePage);
    if (!entry || entry->index < 0 || entry->index >= static_cast<int>(statePages.size()))
        return 0;
    return statePages[entry->index];
}

// Returns the position of the nearest entry of the target kind, the starting one included, or -1.
// From a "Wireless" page towards ItemComponent it passes the page and "State", then stops at the
// component. A parent that is not registered gives position -1 and ends the walk on the next step.
int CTreeIndex::findAbove(int position, TreeItemKind target, bool (*passThrough)(TreeItemKind)) const
{
    // Each step moves to a registered parent, so the walk ends within
    // entries.size() steps even if a faulty tree reported a cycle.
    for (size_t steps = 0; steps <= entries.size(); ++steps) {
        if (position < 0 || position >= static_cast<int>(entries.size()))
            return -1;
        const CTreeEntry& entry = entries[position];
        if (entry.kind == target)
            return position;
        if (!passThrough(entry.kind) || !treeCtrl)
            return -1;
        position = indexOfItem(treeCtrl->getItemParent(entry.item));
    }
    return -1;
}

int CTreeIndex::findComponentEntry(int position) const
{
    return findAbove(position, ItemComponent, belowComponent);
}

int CTreeIndex::findStateEntry(int position) const
{
    return findAbove(position, ItemState, belowState);
}

CModel* CTreeIndex::getComponent(TreeItemId item) const
{
    const int found = findComponentEntry(indexOfItem(item));
    return found < 0 ? nullptr : elementAt(components, entries[found].index);
}

// Answers only for a "State" item and its pages. A group below "State" gets null, although
// getComponent does climb from it.
CEstat* CTreeIndex::getState(TreeItemId item) const
{
    const int position = indexOfItem(item);
    if (position < 0)
        return nullptr;
    if (entries[position].kind != ItemState && entries[position].kind != ItemStatePage)
        return nullptr;
    const int found = findStateEntry(position);
    return found < 0 ? nullptr : elementAt(states, entries[found].index);
}

// The lists are emptied together because entries hold positions in the others; clearing just one
// would leave those positions pointing at the wrong objects.
void CTreeIndex::clear()
{
    entries.clear();
    dataRecords.clear();
    groups.clear();
    flashGroups.clear();
    components.clear();
    states.clear();
    statePages.clear();
    eventLists.clear();
}
