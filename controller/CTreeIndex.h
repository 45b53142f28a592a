#pragma once
// The registry behind the installation tree: every item the controller
// appends is recorded with its kind and the object it stands for, so that a
// selected item can be turned back into a group, a component, a state page...
// It owns none of the objects; entries only go away all at once (clear).

#include "controller/CTreeEntry.h"
#include "controller/ITreeView.h"

#include <vector>

class CDades;
class CGrup;
class CFlashGrup;
class CModel;
class CEstat;
class CEvents;

class CTreeIndex {
public:
    CTreeIndex() = default;
    ~CTreeIndex();
    CTreeIndex(const CTreeIndex&) = delete;
    CTreeIndex& operator=(const CTreeIndex&) = delete;

    // The tree whose parent links the upward walks follow.
    void setTreeCtrl(ITreeView* tree) { treeCtrl = tree; }
    ITreeView* getTreeCtrl() const { return treeCtrl; }

    // Registration: false, and nothing changes, for an id already registered.
    bool addRoot(TreeItemId item);
    bool addData(TreeItemId item, CDades* dades);
    bool addGroup(TreeItemId item, CGrup* group);
    bool addComponent(TreeItemId item, CModel* component);
    bool addState(TreeItemId item, CEstat* state);
    bool addStatePage(TreeItemId item, int page);
    bool addEvents(TreeItemId item, CEvents* events);
    bool addFlashGroup(TreeItemId item, CFlashGrup* flashGroup);
    bool addPlain(TreeItemId item);

    // ItemRoot for an unregistered item.
    TreeItemKind getKind(TreeItemId item) const;
    // NoTreeItem when no root is registered.
    TreeItemId getRootItem() const;
    // Null for an unregistered item or another kind.
    CDades* getData(TreeItemId item) const;
    CGrup* getGroup(TreeItemId item) const;
    CFlashGrup* getFlashGroup(TreeItemId item) const;
    CEvents* getEvents(TreeItemId item) const;
    // 0 when not a registered state page.
    int getStatePage(TreeItemId item) const;
    // The record of a "State" item, or of the "State" item above a state page.
    CEstat* getState(TreeItemId item) const;
    // The component at or above the item.
    CModel* getComponent(TreeItemId item) const;

    // -1 when not registered.
    int indexOfItem(TreeItemId item) const;
    // Position of the entry of that kind at or above the entry at position; -1 when none.
    int findStateEntry(int position) const;
    int findComponentEntry(int position) const;

    size_t size() const { return entries.size(); }
    void clear();

private:
    // Appends an entry; false for an id already registered.
    bool add(TreeItemId item, TreeItemKind kind, int index);
    // Appends the object to its kind's list and an entry naming it.
    template <typename T>
    bool addObject(TreeItemId item, TreeItemKind kind, std::vector<T>& list, T object);
    const CTreeEntry* entryOf(TreeItemId item, TreeItemKind kind) const;
    // Upward walk towards an entry of kind target through the kinds in passThrough.
    int findAbove(int position, TreeItemKind target, bool (*passThrough)(TreeItemKind)) const;

    std::vector<CTreeEntry> entries;
    std::vector<CDades*> dataRecords;
    std::vector<CGrup*> groups;
    std::vector<CFlashGrup*> flashGroups;
    std::vector<CModel*> components;
    std::vector<CEstat*> states;
    std::vector<int> statePages;
    std::vector<CEvents*> eventLists;
    ITreeView* treeCtrl = nullptr;
};
