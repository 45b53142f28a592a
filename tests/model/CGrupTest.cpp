/*
 * Exercises a group node of the model tree: its flags and fields, its links to codes and
 * subgroups, and the operations that walk the tree below it. A group holds plain pointers and owns
 * nothing, so the tests keep codes and groups alive themselves. The modified and reset tests look
 * from the root at codes up to three levels down, which shows that the walk covers the whole
 * chain.
 */
#include "model/CGrup.h"

#include "model/CCodi.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A root with two codes and a chain of three subgroup levels, the deepest
// holding one code; the test keeps ownership, as a component does.
struct Tree {
    // Members are destroyed in reverse order: the root first, then the groups, then the codes. No
    // group outlives what it points at.
    std::vector<std::unique_ptr<CCodi>> codes;
    std::vector<std::unique_ptr<CGrup>> groups;
    CGrup root;

    Tree()
    {
        CGrup* parent = &root;
        for (int level = 0; level < 3; ++level) {
            groups.push_back(std::make_unique<CGrup>());
            // The vector may move its unique_ptrs when it grows, but the groups themselves stay
            // where they are, so the linked pointers remain valid.
            parent->addSubgroup(groups.back().get());
            parent = groups.back().get();
        }
        // The root is listed twice and gets two codes. By now parent is the third level, and its
        // code is added last, which is why deepest() can take codes.back().
        for (CGrup* holder : {&root, &root, parent}) {
            codes.push_back(std::make_unique<CCodi>());
            codes.back()->setType(CCodi::TypeNibble2);
            codes.back()->setDefaultValue("0A");
            // The tests need a tree that starts unmodified, whatever the setters above have
            // marked.
            codes.back()->clearModified();
            holder->addCode(codes.back().get());
        }
    }

    CCodi& deepest() { return *codes.back(); }
};

} // namespace

TEST(CGrup, FlagsAndFields)
{
    CGrup group;
    EXPECT_FALSE(group.isBits() || group.isSeguits() || group.isNoRecv() || group.isNoSend() || group.isGirat());
    EXPECT_TRUE(group.setBits());
    EXPECT_TRUE(group.setSeguits());
    EXPECT_TRUE(group.setNoRecv());
    EXPECT_TRUE(group.setNoSend());
    EXPECT_TRUE(group.setGirat(true));
    EXPECT_TRUE(group.isBits() && group.isSeguits() && group.isNoRecv() && group.isNoSend() && group.isGirat());
    group.setGirat(false);
    EXPECT_FALSE(group.isGirat());

    // A negative distance is accepted but stored as 0, so the true result does not mean the value
    // was kept.
    EXPECT_TRUE(group.setDistancia(-5));
    EXPECT_EQ(group.getDistancia(), 0);
    group.setDistancia(3);
    EXPECT_EQ(group.getDistancia(), 3);

    EXPECT_FALSE(group.hasBusDir());
    // Any text counts as an address here, even a single space; hasBusDir() does not look for hex
    // digits.
    group.setBusDir(" ");
    EXPECT_TRUE(group.hasBusDir());
    EXPECT_EQ(group.getBusDir(), " ");

    group.setBitDescr(0, "first");
    EXPECT_TRUE(group.setBitDescr(7, "last"));
    EXPECT_FALSE(group.setBitDescr(8, "none"));
    EXPECT_EQ(group.getBitDescr(7), "last");
    // Writing bit 8 is refused, but reading it falls back to the text of bit 0 instead of an empty
    // one.
    EXPECT_EQ(group.getBitDescr(8), "first");
}

TEST(CGrup, BuildsATreeOfCodesAndSubgroups)
{
    CGrup root;
    CGrup children[3];
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(root.addSubgroup(&children[i]), i);
        EXPECT_EQ(children[i].getParent(), &root);
    }
    EXPECT_EQ(root.getSubgroupCount(), 3);
    EXPECT_EQ(root.getSubgroup(2), &children[2]);
    EXPECT_EQ(root.getSubgroup(3), nullptr);
    EXPECT_EQ(root.getSubgroup(-1), nullptr);

    CCodi code;
    EXPECT_EQ(root.addCode(&code), 0);
    EXPECT_EQ(root.getCode(0), &code);
    EXPECT_EQ(root.getCode(1), nullptr);
}

TEST(CGrup, ModifiedStateCoversTheWholeTree)
{
    CGrup empty;
    EXPECT_FALSE(empty.isModified());

    Tree tree;
    EXPECT_FALSE(tree.root.isModified());
    tree.deepest().setValue("0B");
    EXPECT_TRUE(tree.root.isModified());
    tree.root.clearModified();
    EXPECT_FALSE(tree.root.isModified());
    EXPECT_FALSE(tree.deepest().isModified());
}

TEST(CGrup, ResetToDefaultsRestoresEveryCode)
{
    Tree tree;
    for (auto& code : tree.codes)
        code->setValue("55");
    // Clearing here makes sure that the marks checked below come from the reset and not from
    // setting "55".
    tree.root.clearModified();
    EXPECT_TRUE(tree.root.resetToDefaults());
    for (auto& code : tree.codes) {
        EXPECT_EQ(code->getValue(), "0A");
        // The restored values differ from what a saved file holds.
        EXPECT_TRUE(code->isModified());
    }
}

TEST(CGrup, ClearKeepsTheCodesAndGroupsAlive)
{
    Tree tree;
    tree.root.setDescr("Panel");
    tree.root.setBusDir("12");
    tree.root.setBitDescr(3, "x");
    tree.root.setBits();
    tree.root.setSeguits();
    tree.root.setNoRecv();
    tree.root.setGirat(true);
    tree.root.clear();
    EXPECT_EQ(tree.root.getCodeCount(), 0);
    EXPECT_EQ(tree.root.getSubgroupCount(), 0);
    EXPECT_EQ(tree.root.getDescr(), "");
    EXPECT_FALSE(tree.root.hasBusDir());
    EXPECT_EQ(tree.root.getBitDescr(3), "");
    EXPECT_FALSE(tree.root.isBits() || tree.root.isSeguits() || tree.root.isNoRecv() || tree.root.isGirat());
    // Only the root lets go of its links; the first group still has its own subgroup.
    EXPECT_EQ(tree.groups[0]->getSubgroupCount(), 1);
    EXPECT_EQ(tree.deepest().getValue(), "0A");

    // Destroying a group leaves what it pointed at usable.
    CCodi code;
    code.setValue("kept");
    {
        CGrup scratch;
        scratch.addCode(&code);
    }
    EXPECT_EQ(code.getValue(), "kept");
}
