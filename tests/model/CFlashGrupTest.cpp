/*
 * Checks a flash group in its two forms: a table whose elements lie one after another in a single
 * buffer, and a list of files. The buffer appears once the element count and the element width are
 * both known, and from then on neither can change. A cell is found from its element's start plus
 * the widths of the columns before it, and is read and written as text. Adding a file or a column
 * sets the kind of the group. Edits to cells, elements and files show in its modified state until
 * that is cleared.
 */
#include "model/CFlashGrup.h"

#include "model/CCodi.h"
#include "model/CFitxer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A table of 10 elements of 6 bytes: a nibble4 column (2 bytes) and a
// nibble8 column (4 bytes), with defaults.
void makeTable(CFlashGrup& group)
{
    // These two calls create the buffer. The columns added after them take 2 + 4 = 6 bytes and so
    // fill each element exactly.
    group.setElementCount(10);
    group.setBytesPerElement(6);
    group.addColumn();
    group.setColumnType(0, CCodi::TypeNibble4);
    // The column only keeps this default. Cells hold 0 until revertValues writes it, so an
    // untouched cell reads "0000", not "ABCD".
    group.getColumn(0)->setDefaultValue("ABCD");
    group.addColumn();
    group.setColumnType(1, CCodi::TypeNibble8);
    group.getColumn(1)->setDefaultValue("01020304");
}

// Copies the element out, so that a later write does not change what a test compares. An element
// outside the table gives an empty result, which cannot be taken for six zero bytes.
Bytes element(CFlashGrup& group, int32_t e)
{
    const uint8_t* data = group.getElementData(e);
    return data ? Bytes(data, data + group.getBytesPerElement()) : Bytes();
}

} // namespace

TEST(CFlashGrup, AllocatesTheBufferOnceBothNumbersAreKnown)
{
    // The buffer must come with whichever number arrives second, so both orders are tried.
    for (bool countFirst : {true, false}) {
        CFlashGrup group;
        if (countFirst) {
            EXPECT_TRUE(group.setElementCount(10));
            EXPECT_EQ(group.getElementData(0), nullptr);
            EXPECT_TRUE(group.setBytesPerElement(6));
        } else {
            EXPECT_TRUE(group.setBytesPerElement(6));
            EXPECT_EQ(group.getElementData(0), nullptr);
            EXPECT_TRUE(group.setElementCount(10));
        }
        ASSERT_NE(group.getElementData(9), nullptr);
        EXPECT_EQ(group.getElementData(10), nullptr);
        EXPECT_EQ(group.getElementData(-1), nullptr);
        // Elements lie without gaps: 9 * 6 = 54 bytes from the first to the last.
        EXPECT_EQ(group.getElementData(9) - group.getElementData(0), 54);
        // Bytes no column writes start as 0.
        for (int32_t e = 0; e < 10; ++e)
            EXPECT_EQ(element(group, e), Bytes(6, 0));
    }

    CFlashGrup refused;
    EXPECT_FALSE(refused.setElementCount(-1));
    EXPECT_EQ(refused.getElementCount(), -1);
    // The refused count is still -1, so the width alone makes no buffer.
    EXPECT_TRUE(refused.setBytesPerElement(6));
    EXPECT_EQ(refused.getElementData(0), nullptr);
}

TEST(CFlashGrup, RefusesSizesPastTheCap)
{
    CFlashGrup group;
    EXPECT_FALSE(group.setElementCount(0x7FFFFFFF));
    // With the largest count, a width of 16 is accepted and 17 is not. A refused width leaves -1
    // behind, so a smaller one can still be set afterwards.
    EXPECT_TRUE(group.setElementCount(CFlashGrup::MaxElements));
    EXPECT_FALSE(group.setBytesPerElement(0x7FFFFFFF));
    EXPECT_FALSE(group.setBytesPerElement(17));
    EXPECT_EQ(group.getBytesPerElement(), -1);
    EXPECT_EQ(group.getElementData(0), nullptr);
    EXPECT_TRUE(group.setBytesPerElement(16));
    EXPECT_NE(group.getElementData(CFlashGrup::MaxElements - 1), nullptr);

    // Columns of no type over elements of no bytes end at once.
    CFlashGrup empty;
    empty.setElementCount(CFlashGrup::MaxElements);
    empty.setBytesPerElement(0);
    empty.addColumn();
    empty.getColumn(0)->setDefaultValue("x");
    // There are no bytes to hold these cells, so element 5 reads back the text last given to the
    // whole column, and after the revert its default.
    EXPECT_TRUE(empty.setColumnValueAll(0, "y"));
    EXPECT_EQ(empty.getColumnText(5, 0), "y");
    EXPECT_TRUE(empty.revertValues());
    EXPECT_EQ(empty.getColumnText(5, 0), "x");
}

TEST(CFlashGrup, KeepsItsLayoutOnceTheBufferExists)
{
    CFlashGrup group;
    makeTable(group);
    EXPECT_FALSE(group.setElementCount(1000));
    EXPECT_FALSE(group.setBytesPerElement(60));
    // Giving the number already in force is no change, so it succeeds even with the buffer in
    // place.
    EXPECT_TRUE(group.setElementCount(10));
    EXPECT_EQ(group.getElementCount(), 10);
    EXPECT_EQ(group.getBytesPerElement(), 6);
    EXPECT_EQ(group.getElementData(10), nullptr);
}

TEST(CFlashGrup, CellsLieAfterTheColumnsBeforeThem)
{
    CFlashGrup group;
    makeTable(group);
    // The second column is written first, so the write to the first one would show if it spilled
    // over its 2 bytes.
    EXPECT_TRUE(group.setColumnValue(3, 1, "DEADBEEF"));
    EXPECT_TRUE(group.setColumnValue(3, 0, "1234"));
    EXPECT_EQ(element(group, 3), (Bytes{0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF}));
    // Cell (3, 1) starts at 3 * 6 + 2 = 20.
    EXPECT_EQ(group.getElementData(0)[20], 0xDE);
    EXPECT_EQ(group.getColumnText(3, 1), "DEADBEEF");
    EXPECT_EQ(group.getColumnText(3, 0), "1234");
    EXPECT_EQ(group.getColumnText(2, 0), "0000");

    // Texts are normalised by the column's type.
    EXPECT_TRUE(group.setColumnValue(4, 0, "7"));
    // A nibble4 cell holds four digits; the missing ones are filled with F on the right.
    EXPECT_EQ(group.getColumnText(4, 0), "7FFF");
}

TEST(CFlashGrup, RefusesCellsOutsideTheTable)
{
    CFlashGrup group;
    makeTable(group);
    // All 10 * 6 = 60 bytes are kept, so that a refused write landing in some other cell would
    // show as well.
    const Bytes before(group.getElementData(0), group.getElementData(0) + 60);
    EXPECT_EQ(group.getColumn(2), nullptr);
    EXPECT_EQ(group.getColumn(-1), nullptr);
    EXPECT_FALSE(group.setColumnValue(0, 2, "1234"));
    EXPECT_FALSE(group.setColumnValue(10, 0, "1234"));
    EXPECT_FALSE(group.setColumnValue(-1, 0, "1234"));
    EXPECT_EQ(group.getColumnText(10, 0), "");
    EXPECT_EQ(group.getColumnText(0, 2), "");
    EXPECT_EQ(Bytes(group.getElementData(0), group.getElementData(0) + 60), before);

    // A third column would run past its element into the next one.
    group.addColumn();
    // Its offset is 2 + 4 = 6, the full width of an element, so cell (0, 2) would fall on the
    // first byte of element 1.
    group.setColumnType(2, CCodi::TypeNibble2);
    EXPECT_FALSE(group.setColumnValue(0, 2, "99"));
    EXPECT_EQ(group.getColumnText(0, 2), "");
    EXPECT_EQ(Bytes(group.getElementData(0), group.getElementData(0) + 60), before);

    // Without a buffer there are no cells.
    CFlashGrup empty;
    empty.addColumn();
    empty.setColumnType(0, CCodi::TypeNibble2);
    EXPECT_FALSE(empty.setColumnValue(0, 0, "12"));
    EXPECT_EQ(empty.getColumnText(0, 0), "");
}

TEST(CFlashGrup, WholeElementsAndColumnsForAll)
{
    CFlashGrup group;
    makeTable(group);
    // Two bytes longer than an element: only the first 6 are taken, since the group's own width
    // decides how much is copied.
    const Bytes record = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(group.setElementBytes(9, record.data()));
    EXPECT_FALSE(group.setElementBytes(10, record.data()));
    EXPECT_EQ(element(group, 9), Bytes(record.begin(), record.begin() + 6));
    EXPECT_TRUE(group.compareElementBytes(9, record.data()));
    EXPECT_FALSE(group.compareElementBytes(8, record.data()));
    // An element outside the table matches nothing, so the answer is false and not an error of its
    // own.
    EXPECT_FALSE(group.compareElementBytes(10, record.data()));

    EXPECT_TRUE(group.setColumnValueAll(0, "5555"));
    for (int32_t e = 0; e < 10; ++e)
        EXPECT_EQ(group.getColumnText(e, 0), "5555");
    EXPECT_FALSE(group.setColumnValueAll(5, "5555"));

    CFlashGrup noCount;
    // With no count set there are no elements to go through, so this succeeds although column 3
    // does not exist. In the table above, a missing column is refused.
    EXPECT_TRUE(noCount.setColumnValueAll(3, "1"));

    CFlashGrup zeroWidth;
    zeroWidth.setElementCount(2);
    zeroWidth.setBytesPerElement(0);
    // Two elements of no bytes have nothing to differ in, so they count as equal.
    EXPECT_TRUE(zeroWidth.compareElementBytes(0, record.data()));
}

TEST(CFlashGrup, RevertWritesColumnDefaultsIntoEveryElement)
{
    CFlashGrup group;
    makeTable(group);
    group.setColumnValue(2, 0, "1111");
    group.setColumnValue(7, 1, "22222222");
    EXPECT_TRUE(group.revertValues());
    for (int32_t e = 0; e < 10; ++e)
        EXPECT_EQ(element(group, e), (Bytes{0xAB, 0xCD, 0x01, 0x02, 0x03, 0x04})) << e;
    // After the revert the columns themselves also hold their defaults, not a value left from the
    // earlier edits.
    EXPECT_EQ(group.getColumn(0)->getValue(), "ABCD");
    EXPECT_EQ(group.getColumn(1)->getValue(), "01020304");
}

TEST(CFlashGrup, TableEditsCountAsModifications)
{
    CFlashGrup group;
    makeTable(group);
    group.revertValues();
    // Cleared after the setup, so that what follows is judged by its own edits alone.
    group.clearModified();
    EXPECT_FALSE(group.isModified());

    // Reading cells and writing what is already there is no edit.
    group.getColumnText(5, 1);
    group.setColumnValue(5, 0, "ABCD");
    EXPECT_FALSE(group.isModified());

    group.setColumnValue(5, 0, "1234");
    EXPECT_TRUE(group.isModified());
    group.clearModified();
    const Bytes record(6, 0x33);
    // Writing a whole element goes past the columns but must count as an edit too.
    group.setElementBytes(0, record.data());
    EXPECT_TRUE(group.isModified());
}

TEST(CFlashGrup, FileListsOwnTheirFiles)
{
    CFlashGrup group;
    EXPECT_EQ(group.getKind(), CFlashGrup::KindNone);
    // A null file is not added, yet the call already makes the group a file list.
    EXPECT_EQ(group.addFile(nullptr), -1);
    EXPECT_EQ(group.getKind(), CFlashGrup::KindFiles);
    auto* web = new CFitxer;
    web->setId("web");
    auto* logo = new CFitxer;
    logo->setId("logo");
    EXPECT_EQ(group.addFile(web), 0);
    EXPECT_EQ(group.addFile(logo), 1);
    // A null adds nothing and returns the count less one: 1 here with two files, -1 above with
    // none. The result alone does not tell that a file was added.
    EXPECT_EQ(group.addFile(nullptr), 1);
    EXPECT_EQ(group.getFileCount(), 2);
    EXPECT_EQ(group.getFile(1), logo);
    EXPECT_EQ(group.getFile(2), nullptr);
    EXPECT_EQ(group.getFile(-1), nullptr);
    EXPECT_EQ(group.findFile("logo"), logo);
    // Ids are compared with their case.
    EXPECT_EQ(group.findFile("Logo"), nullptr);

    // Nothing selected loads nothing.
    EXPECT_EQ(group.getSelectedLength(), 0);

    logo->setFileName("/nonexistent/logo.gif");
    logo->setSelected(true);
    // A file that cannot be read has a length of -1, which must not be taken off the sum.
    EXPECT_EQ(group.getSelectedLength(), 0);
    EXPECT_TRUE(group.isModified());
    group.clearModified();
    EXPECT_FALSE(group.isModified());
    // Reverting a file list clears the path and selection of its files, and this is itself an
    // edit.
    EXPECT_TRUE(group.revertValues());
    EXPECT_EQ(logo->getFileName(), "");
    EXPECT_FALSE(logo->isSelected());
    EXPECT_TRUE(group.isModified());

    group.addColumn();
    EXPECT_EQ(group.getKind(), CFlashGrup::KindTable);
}

TEST(CFlashGrup, ColumnDescriptionsAndBaseAddress)
{
    CFlashGrup group;
    EXPECT_EQ(group.getColumnDescr(0), "");
    group.addColumn();
    group.addColumn();
    EXPECT_TRUE(group.setColumnDescr(0, "Phone"));
    EXPECT_TRUE(group.setColumnDescr(1, "Name"));
    EXPECT_FALSE(group.setColumnDescr(2, "None"));
    EXPECT_EQ(group.getColumnDescr(1), "Name");
    // An index past the end falls back to the first column's description, unlike getColumn, which
    // gives null. With no columns at all the text is empty.
    EXPECT_EQ(group.getColumnDescr(2), "Phone");
    EXPECT_FALSE(group.setColumnType(2, CCodi::TypeNibble2));
    EXPECT_FALSE(group.setColumnType(0, 5));

    EXPECT_TRUE(group.setAddrBase("1F00"));
    // G is no hexadecimal digit, so the text is refused and the earlier address stays.
    EXPECT_FALSE(group.setAddrBase("1G00"));
    EXPECT_EQ(group.getAddrBase(), "1F00");
    EXPECT_FALSE(group.hasBusDir());
    group.setBusDir("2");
    EXPECT_TRUE(group.hasBusDir());
}
