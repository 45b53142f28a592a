#include "controller/CTreeIndex.h"

namespace {

template <typename T>
T* elementAt(const std::vector<T*>& list, int index)
{
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    return list[index];
}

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

bool CTreeIndex::add(TreeItemId item, TreeItemKind kind, int index)
{
    entries.push_back(CTreeEntry{item, kind, index});
    return true;
}

bool CTreeIndex::addRoot(TreeItemId item)
{
    if (indexOfItem(item) >= 0)
        return false;
    return add(item, ItemRoot, 0);
}

bool CTreeIndex::addPlain(TreeItemId item)
{
    if (indexOfItem(item) >= 0)
        return false;
    return add(item, ItemPlain, 0);
}

bool CTreeIndex::addData(TreeItemId item, CDades* dades)
{
    if (indexOfItem(item) >= 0)
        return false;
    dataRecords.push_back(dades);
    return add(item, ItemData, static_cast<int>(dataRecords.size()) - 1);
}

bool CTreeIndex::addGroup(TreeItemId item, CGrup* group)
{
    if (indexOfItem(item) >= 0)
        return false;
    groups.push_back(group);
    return add(item, ItemGroup, static_cast<int>(groups.size()) - 1);
}

bool CTreeIndex::addComponent(TreeItemId item, CModel* component)
{
    if (indexOfItem(item) >= 0)
        return false;
    components.push_back(component);
    return add(item, ItemComponent, static_cast<int>(components.size()) - 1);
}

bool CTreeIndex::addState(TreeItemId item, CEstat* state)
{
    if (indexOfItem(item) >= 0)
        return false;
    states.push_back(state);
    return add(item, ItemState, static_cast<int>(states.size()) - 1);
}

bool CTreeIndex::addStatePage(TreeItemId item, int page)
{
    if (indexOfItem(item) >= 0)
        return false;
    statePages.push_back(page);
    return add(item, ItemStatePage, static_cast<int>(statePages.size()) - 1);
}

bool CTreeIndex::addEvents(TreeItemId item, CEvents* events)
{
    if (indexOfItem(item) >= 0)
        return false;
    eventLists.push_back(events);
    return add(item, ItemEvents, static_cast<int>(eventLists.size()) - 1);
}

bool CTreeIndex::addFlashGroup(TreeItemId item, CFlashGrup* flashGroup)
{
    if (indexOfItem(item) >= 0)
        return false;
    flashGroups.push_back(flashGroup);
    return add(item, ItemFlashGroup, static_cast<int>(flashGroups.size()) - 1);
}

int CTreeIndex::indexOfItem(TreeItemId item) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].item == item)
            return static_cast<int>(i);
    return -1;
}

const CTreeEntry* CTreeIndex::entryOf(TreeItemId item, TreeItemKind kind) const
{
    const int position = indexOfItem(item);
    if (position < 0 || entries[position].kind != kind)
        return nullptr;
    return &entries[position];
}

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

int CTreeIndex::getStatePage(TreeItemId item) const
{
    const CTreeEntry* entry = entryOf(item, ItemStatePage);
    if (!entry || entry->index < 0 || entry->index >= static_cast<int>(statePages.size()))
        return 0;
    return statePages[entry->index];
}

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
