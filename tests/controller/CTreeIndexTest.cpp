/*
 * Checks the index that links tree items to model records, using placeholder addresses so that no
 * model is needed. SetUp registers a small tree by hand, and the tests ask for records by item id.
 * An item without a record of its own kind is resolved by climbing the fake tree's parents, so
 * tree and index must agree for a lookup to succeed.
 */
#include "controller/CTreeIndex.h"
#include "tests/controller/Fakes.h"

#include <gtest/gtest.h>

namespace {

// Distinct addresses standing for records the index never touches.
template <typename T>
T* fake(int n)
{
    // Each type gets its own array, and the same type and number give the same address every time,
    // so pointers can be compared. n must stay below 32.
    static char slots[32];
    return reinterpret_cast<T*>(&slots[n]);
}

class CTreeIndexTest : public ::testing::Test {
protected:
    // The first component stays without children and everything else hangs below the second, so a
    // walk that stopped at the wrong component would be noticed.
    void SetUp() override
    {
        index.setTreeCtrl(&tree);
        root = tree.addRoot("site", 2, -1);
        index.addRoot(root);
        first = tree.appendItem(root, "first", 3, -1);
        index.addComponent(first, fake<CModel>(1));
        second = tree.appendItem(root, "second", 3, -1);
        index.addComponent(second, fake<CModel>(2));
        group = tree.appendItem(second, "group", 0, 1);
        index.addGroup(group, fake<CGrup>(3));
        subgroup = tree.appendItem(group, "subgroup", 0, 1);
        index.addGroup(subgroup, fake<CGrup>(4));
        state = tree.appendItem(second, "State", 6, -1);
        index.addState(state, fake<CEstat>(5));
        page = tree.appendItem(state, "General", 0, 1);
        // A page is stored with its number only; its state has to come from the parent item.
        index.addStatePage(page, PageGeneral);
    }

    FakeTree tree;
    CTreeIndex index;
    TreeItemId root, first, second, group, subgroup, state, page;
};

TEST_F(CTreeIndexTest, ResolvesItemsThroughTheirParentsToTheirComponent)
{
    EXPECT_EQ(index.getComponent(first), fake<CModel>(1));
    EXPECT_EQ(index.getComponent(second), fake<CModel>(2));
    EXPECT_EQ(index.getComponent(subgroup), fake<CModel>(2));
    EXPECT_EQ(index.getComponent(page), fake<CModel>(2));
    EXPECT_EQ(index.getComponent(root), nullptr);
    EXPECT_EQ(index.getState(page), fake<CEstat>(5));
    EXPECT_EQ(index.getState(state), fake<CEstat>(5));
    // "State" is a sibling of the group, not an ancestor, so the climb does not find it.
    EXPECT_EQ(index.getState(group), nullptr);
    EXPECT_EQ(index.getStatePage(page), PageGeneral);
    EXPECT_EQ(index.getGroup(subgroup), fake<CGrup>(4));
    EXPECT_EQ(index.getRootItem(), root);
}

TEST_F(CTreeIndexTest, RefusesAnItemRegisteredTwiceEvenUnderAnotherKind)
{
    EXPECT_FALSE(index.addEvents(group, fake<CEvents>(6)));
    EXPECT_FALSE(index.addGroup(group, fake<CGrup>(7)));
    EXPECT_EQ(index.getKind(group), ItemGroup);
    EXPECT_EQ(index.getGroup(group), fake<CGrup>(3));
    // Nothing was appended: the next events item takes index 0.
    const TreeItemId events = tree.appendItem(second, "Events", 6, -1);
    EXPECT_TRUE(index.addEvents(events, fake<CEvents>(8)));
    EXPECT_EQ(index.getEvents(events), fake<CEvents>(8));
}

TEST_F(CTreeIndexTest, UnregisteredItemsAndKindMismatchesGiveNothing)
{
    const TreeItemId stranger = 9999;
    // An unknown item reads as ItemRoot, so the kind alone does not prove that an item is the
    // root.
    EXPECT_EQ(index.getKind(stranger), ItemRoot);
    EXPECT_EQ(index.getComponent(stranger), nullptr);
    EXPECT_EQ(index.getState(stranger), nullptr);
    EXPECT_EQ(index.getStatePage(stranger), 0);
    EXPECT_EQ(index.indexOfItem(stranger), -1);
    // Asking a getter of another kind never reads past a list.
    EXPECT_EQ(index.getFlashGroup(group), nullptr);
    EXPECT_EQ(index.getEvents(subgroup), nullptr);
    EXPECT_EQ(index.getData(page), nullptr);
    EXPECT_EQ(index.findComponentEntry(-1), -1);
    EXPECT_EQ(index.findComponentEntry(1000), -1);
}

TEST_F(CTreeIndexTest, WalksStopAtAnUnregisteredParentOrWithoutATree)
{
    const TreeItemId orphanParent = tree.appendItem(root, "not registered", 6, -1);
    const TreeItemId orphanPage = tree.appendItem(orphanParent, "General", 0, 1);
    // The parent is in the tree but not in the index. The climb must end there and not skip on to
    // a higher item.
    index.addStatePage(orphanPage, PageGeneral);
    EXPECT_EQ(index.getState(orphanPage), nullptr);
    EXPECT_EQ(index.getComponent(orphanPage), nullptr);

    index.setTreeCtrl(nullptr);
    EXPECT_EQ(index.getComponent(subgroup), nullptr);
    EXPECT_EQ(index.getState(page), nullptr);
    // A component item holds its own record, so it resolves without a tree to climb.
    EXPECT_EQ(index.getComponent(second), fake<CModel>(2));
}

TEST_F(CTreeIndexTest, ClearForgetsEveryItemButKeepsTheTree)
{
    index.clear();
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.getRootItem(), NoTreeItem);
    EXPECT_EQ(index.getKind(group), ItemRoot);
    EXPECT_EQ(index.getComponent(subgroup), nullptr);
    EXPECT_EQ(index.getTreeCtrl(), &tree);
    // The same id was refused as a duplicate before; after clear it is free again.
    EXPECT_TRUE(index.addGroup(group, fake<CGrup>(9)));
    EXPECT_EQ(index.getGroup(group), fake<CGrup>(9));
}

} // namespace
