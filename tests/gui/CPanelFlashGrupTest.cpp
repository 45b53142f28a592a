// Flash group pages: a table group as an editable grid of its elements, a
// files group as file rows in file order, and both passes of the page over
// them, reset to the defaults included.

#include "tests/gui/GuiHarness.h"

#include "panels/toolkit/Text1252.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "model/CModel.h"
#include "panels/programming/CPanelFitxer.h"
#include "panels/programming/CPanelFlashGrup.h"
#include "panels/programming/CPanelWebserver.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <vector>

namespace {

// Builds flash group pages in a frame and checks them against the group they are bound to: a group
// with columns gives a grid, a group with files gives stacked rows. Edits made in the controls
// stay there until readValues carries them into the group, and showValues goes the other way,
// putting the group's contents back over the controls. Tests therefore change one side, run a pass
// and look at the other. Window and model are made anew for each test, so what one test writes
// into the model does not reach the next.
class FlashGroupPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Made before the model is loaded, so TearDown has a window to destroy even when the load
        // fails. That failure is fatal, and gtest then skips the test body, so the tests need not
        // check the load themselves.
        window = new wxFrame(nullptr, wxID_ANY, "flash");
        ASSERT_TRUE(model.loadFile(std::string(KESTRIN_DATA) + "/models/KX100-2.xml"));
    }
    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion, so the events are flushed before
        // the next test begins.
        window->Destroy();
        flushEvents();
    }

    CPanelFlashGrup* makePage(CFlashGrup* group)
    {
        // The page is a child of the window, which deletes it along with itself; that is why
        // nobody deletes the returned pointer. The contents are ready once setFlashGrup returns,
        // with no showValues needed.
        auto* page = new CPanelFlashGrup(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                         "scrolledWindow");
        page->setFlashGrup(group);
        return page;
    }

    // The rom flag picks the kind of row the page builds: true gives a CPanelWebserver row, false
    // a CPanelFitxer row.
    static CFitxer* makeFile(int index, const std::string& descr, bool rom)
    {
        auto* file = new CFitxer;
        file->setIndex(index);
        file->setDescr(descr);
        file->setRom(rom);
        file->setLong(1);
        return file;
    }

    wxFrame* window = nullptr;
    CModel model;
};

TEST_F(FlashGroupPageTest, TableGroupShowsOneGridRowPerElementAndColumnPerCode)
{
    CFlashGrup* book = model.findFlashGroup("agenda");
    ASSERT_NE(book, nullptr);
    // Written before the page exists, so the value can only reach the grid through the page's
    // first fill.
    book->setColumnValue(5, 0, "Alice");
    CPanelFlashGrup* page = makePage(book);

    wxGrid* grid = page->getGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(page->getFitxerRows().empty());
    EXPECT_TRUE(page->getWebserverRows().empty());
    ASSERT_EQ(grid->GetNumberRows(), 32);
    ASSERT_EQ(grid->GetNumberCols(), 2);
    EXPECT_EQ(toStd(grid->GetColLabelValue(0)), "Name");
    EXPECT_EQ(toStd(grid->GetColLabelValue(1)), "Phone number");
    EXPECT_EQ(toStd(grid->GetRowLabelValue(0)), "0 : 0x0");
    // Row labels give the element number in decimal, then in lowercase hexadecimal without
    // padding: 10 is 0xa, and 26 = 1 * 16 + 10 is 0x1a.
    EXPECT_EQ(toStd(grid->GetRowLabelValue(10)), "10 : 0xa");
    EXPECT_EQ(toStd(grid->GetRowLabelValue(26)), "26 : 0x1a");
    EXPECT_EQ(grid->GetRowLabelSize(), CPanelFlashGrup::RowLabelWidth);
    EXPECT_TRUE(grid->IsEditable());
    int horizontal = 0;
    int vertical = 0;
    grid->GetCellAlignment(5, 0, &horizontal, &vertical);
    EXPECT_EQ(horizontal, wxALIGN_RIGHT);
    EXPECT_EQ(vertical, wxALIGN_CENTRE);
    EXPECT_EQ(toStd(grid->GetCellValue(5, 0)), book->getColumnText(5, 0));
    // Only the first five characters are held against the literal, so whatever the column stores
    // after the name does not matter here.
    EXPECT_EQ(toStd(grid->GetCellValue(5, 0)).substr(0, 5), "Alice");
}

TEST_F(FlashGroupPageTest, RowLabelsCountInDecimalAndHexadecimal)
{
    CFlashGrup table;
    table.addColumn();
    table.setColumnDescr(0, "Byte");
    table.setColumnType(0, 2);
    ASSERT_TRUE(table.setBytesPerElement(1));
    // With 256 elements the last row is 255 = 15 * 16 + 15, which has to read 0xff.
    ASSERT_TRUE(table.setElementCount(256));
    CPanelFlashGrup* page = makePage(&table);
    ASSERT_EQ(page->getGrid()->GetNumberRows(), 256);
    EXPECT_EQ(toStd(page->getGrid()->GetRowLabelValue(255)), "255 : 0xff");

    // A table with no elements still gets a grid with its column headings, only without rows, and
    // both passes succeed on it. That differs from a page without a group, where both return
    // false.
    CFlashGrup empty;
    empty.addColumn();
    empty.setColumnDescr(0, "Byte");
    ASSERT_TRUE(empty.setBytesPerElement(1));
    ASSERT_TRUE(empty.setElementCount(0));
    CPanelFlashGrup* emptyPage = makePage(&empty);
    ASSERT_NE(emptyPage->getGrid(), nullptr);
    EXPECT_EQ(emptyPage->getGrid()->GetNumberRows(), 0);
    EXPECT_EQ(emptyPage->getGrid()->GetNumberCols(), 1);
    EXPECT_EQ(toStd(emptyPage->getGrid()->GetColLabelValue(0)), "Byte");
    EXPECT_TRUE(emptyPage->showValues());
    EXPECT_TRUE(emptyPage->readValues());
}

TEST_F(FlashGroupPageTest, CommitWritesEveryCellThroughItsColumnCode)
{
    CFlashGrup* book = model.findFlashGroup("agenda");
    CPanelFlashGrup* page = makePage(book);
    // Cleared after the page is built, so the flag tells only what happens from here on: still
    // false after the cell edits, true after the commit.
    book->clearModified();
    wxGrid* grid = page->getGrid();
    grid->SetCellValue(7, 0, "Bob");
    grid->SetCellValue(7, 1, "931234567");
    EXPECT_FALSE(book->isModified());

    EXPECT_TRUE(page->readValues());
    EXPECT_TRUE(book->isModified());
    EXPECT_EQ(book->getColumnText(7, 0).substr(0, 3), "Bob");
    EXPECT_EQ(book->getColumnText(7, 1).substr(0, 9), "931234567");
    // Neighbouring elements keep their bytes.
    EXPECT_EQ(book->getColumnText(6, 0), toStd(grid->GetCellValue(6, 0)));
    EXPECT_EQ(book->getColumnText(8, 1), toStd(grid->GetCellValue(8, 1)));

    // A text a column cannot hold comes back as the column stores it.
    grid->SetCellValue(7, 1, "12ab");
    // The column takes this text, so no box is scripted and the commit returns true. The redraw is
    // what makes the cell agree with the stored form.
    EXPECT_TRUE(page->readValues());
    EXPECT_TRUE(page->showValues());
    EXPECT_EQ(toStd(grid->GetCellValue(7, 1)), book->getColumnText(7, 1));
}

TEST_F(FlashGroupPageTest, CommitRefusesCellsTheirColumnCannotHoldAndShowsTheStoredTextAgain)
{
    CFlashGrup* book = model.findFlashGroup("agenda");
    ASSERT_TRUE(book->setColumnValue(3, 1, "600123"));
    CPanelFlashGrup* page = makePage(book);
    book->clearModified();
    // The stored texts are kept before the cells are edited, to compare with both the group and
    // the grid after the refusal.
    const std::string phone = book->getColumnText(3, 1);
    const std::string name = book->getColumnText(4, 0);
    wxGrid* grid = page->getGrid();
    grid->SetCellValue(3, 1, "+34 600 123");
    // This name has 19 characters against the column's limit of 16; the phone above it fails on
    // its plus sign and spaces.
    grid->SetCellValue(4, 0, "A name far too long");
    grid->SetCellValue(5, 0, "Carol");

    DialogScript dialogs;
    // One OK for each refused cell. The boxes come in row order, row 3 before row 4, and a refusal
    // does not stop the pass: row 5 is still committed.
    dialogs.press(wxID_OK).press(wxID_OK);
    page->readValues();
    EXPECT_EQ(dialogs.messages(),
              (std::vector<std::string>{
                  "Value +34 600 123 of Phone number in row 3 is not valid: hexadecimal digits 0-9 A-F only",
                  "Value A name far too long of Name in row 4 is not valid: at most 16 characters"}));
    EXPECT_EQ(book->getColumnText(3, 1), phone);
    EXPECT_EQ(book->getColumnText(4, 0), name);
    // No showValues has run, so it is readValues itself that puts the stored text back into a
    // refused cell.
    EXPECT_EQ(toStd(grid->GetCellValue(3, 1)), phone);
    EXPECT_EQ(toStd(grid->GetCellValue(4, 0)), name);
    // The good cell beside them is taken.
    EXPECT_EQ(book->getColumnText(5, 0).substr(0, 5), "Carol");
}

// Typed into a phone-book cell and left there: a character the panel has no
// byte for is refused by name, not sent as '?'.
TEST_F(FlashGroupPageTest, CommitRefusesCharactersOutsideWindows1252InACellBeingTyped)
{
    CFlashGrup* book = model.findFlashGroup("agenda");
    CPanelFlashGrup* page = makePage(book);
    book->clearModified();
    const std::string name = book->getColumnText(2, 0);
    wxGrid* grid = page->getGrid();
    grid->SetGridCursor(2, 0);
    // The cell is left in edit mode, so the new text sits in the editor's control and not yet in
    // the grid. The commit has to fetch it from there.
    grid->EnableCellEditControl();
    ASSERT_TRUE(grid->IsCellEditControlEnabled());
    wxGridCellEditor* editor = grid->GetCellEditor(2, 0);
    auto* cell = dynamic_cast<wxTextCtrl*>(editor->GetControl());
    // GetCellEditor hands out a counted reference, which must be given back. The grid keeps its
    // own, so the control found above stays usable.
    editor->DecRef();
    ASSERT_NE(cell, nullptr);
    cell->SetValue(wxString::FromUTF8("Ni\xc3\xb1o \xe6\x97\xa5\xe6\x9c\xac"));

    DialogScript dialogs;
    dialogs.press(wxID_OK);
    EXPECT_FALSE(page->readValues());
    ASSERT_EQ(dialogs.seen().size(), 1u);
    // The message names only the two characters that do not fit. The n with tilde typed before
    // them exists in Windows-1252 and is not listed.
    EXPECT_EQ(dialogs.seen()[0].shownMessage,
              wxString::FromUTF8("Name in row 2: I couldn't use this text, it has characters outside Windows-1252: "
                                 "\xe6\x97\xa5\xe6\x9c\xac"));
    EXPECT_EQ(book->getColumnText(2, 0), name);
    EXPECT_FALSE(book->isModified());
    EXPECT_EQ(toStd(grid->GetCellValue(2, 0)), name);
}

TEST_F(FlashGroupPageTest, CommitWithoutEditsLeavesATableAsThePanelGaveIt)
{
    CFlashGrup* book = model.findFlashGroup("agenda");
    const int bytes = book->getBytesPerElement();
    // Erased flash, cleared flash, and bytes of no particular meaning.
    std::vector<std::vector<unsigned char>> tables = {std::vector<unsigned char>(bytes, 0xFF),
                                                      std::vector<unsigned char>(bytes, 0x00)};
    // Starts as zeros and is then filled with i * 37 + 5, cut to a byte: 5, 42, 79 and so on, with
    // i = 7 giving 264, stored as 8.
    tables.emplace_back(bytes);
    for (int i = 0; i < bytes; ++i) {
        tables.back()[i] = static_cast<unsigned char>(i * 37 + 5);
    }
    for (const std::vector<unsigned char>& element : tables) {
        // The first byte tells the three rounds apart in a failure message: 255, 0 or 5. The cast
        // makes it print as a number instead of a raw character.
        SCOPED_TRACE(static_cast<int>(element[0]));
        for (int e = 0; e < book->getElementCount(); ++e) {
            // Each element gets the same bytes, so one buffer serves as the expected value for all
            // of them.
            ASSERT_TRUE(book->setElementBytes(e, element.data()));
        }
        // A new page for each round, made after the bytes are in place so that its grid shows
        // them.
        CPanelFlashGrup* page = makePage(book);
        book->clearModified();
        EXPECT_TRUE(page->readValues());
        EXPECT_FALSE(book->isModified());
        for (int e = 0; e < book->getElementCount(); ++e) {
            // Compared as bytes rather than as text, because the commit must not alter even what a
            // cell's text does not show.
            ASSERT_TRUE(book->compareElementBytes(e, element.data())) << "element " << e;
        }
        // An edited cell is still written, and only its own element changes.
        page->getGrid()->SetCellValue(2, 0, "Erin");
        EXPECT_TRUE(page->readValues());
        EXPECT_EQ(book->getColumnText(2, 0).substr(0, 4), "Erin");
        EXPECT_TRUE(book->compareElementBytes(3, element.data()));
        // A child window is deleted at once, so the next round does not leave several grids bound
        // to the same group.
        page->Destroy();
    }
}

TEST_F(FlashGroupPageTest, ResetOfATableShowsTheDefaultsInEveryCell)
{
    CFlashGrup* book = model.findFlashGroup("agenda");
    book->setColumnValue(3, 0, "Carol");
    CPanelFlashGrup* page = makePage(book);
    // This edit is only in the grid, while Carol is already in the group; the reset has to clear
    // both.
    page->getGrid()->SetCellValue(4, 0, "Dave");

    // What the controller's reset does around the group.
    page->readValues();
    // The commit just before has moved Dave into the group, so the revert overwrites him too. The
    // showValues that follows brings the defaults into the cells.
    ASSERT_TRUE(book->revertValues());
    page->showValues();
    for (int r = 0; r < 32; ++r) {
        EXPECT_EQ(toStd(page->getGrid()->GetCellValue(r, 0)).substr(0, 4), "Free") << "row " << r;
        EXPECT_EQ(toStd(page->getGrid()->GetCellValue(r, 1)), book->getColumnText(r, 1)) << "row " << r;
    }
}

TEST_F(FlashGroupPageTest, FilesGroupStacksOneRowPerFileInFileOrder)
{
    CFlashGrup files;
    files.addFile(makeFile(1, "Config", false));
    // The rom file sits between the two others, so a page that stacked its rows by kind instead of
    // by file order would fail the sizer checks below.
    files.addFile(makeFile(2, "Pages", true));
    files.addFile(makeFile(3, "Logo", false));
    CPanelFlashGrup* page = makePage(&files);

    EXPECT_EQ(page->getGrid(), nullptr);
    ASSERT_EQ(page->getFitxerRows().size(), 2u);
    ASSERT_EQ(page->getWebserverRows().size(), 1u);
    EXPECT_EQ(page->getFitxerRows()[0]->getFitxer(), files.getFile(0));
    // Each list counts only its own kind of row, so the second plain row belongs to file 2, not
    // file 1.
    EXPECT_EQ(page->getFitxerRows()[1]->getFitxer(), files.getFile(2));
    EXPECT_EQ(page->getWebserverRows()[0]->getFitxer(), files.getFile(1));

    const wxSizerItemList& items = page->GetSizer()->GetChildren();
    ASSERT_EQ(items.size(), 3u);
    auto it = items.begin();
    EXPECT_EQ((*it++)->GetWindow(), page->getFitxerRows()[0]);
    EXPECT_EQ((*it++)->GetWindow(), page->getWebserverRows()[0]);
    EXPECT_EQ((*it++)->GetWindow(), page->getFitxerRows()[1]);
}

TEST_F(FlashGroupPageTest, BothPassesReachEveryFileRow)
{
    CFlashGrup* web = model.findFlashGroup("web");
    ASSERT_NE(web, nullptr);
    CPanelFlashGrup* page = makePage(web);
    ASSERT_EQ(page->getFitxerRows().size(), 1u);
    ASSERT_EQ(page->getWebserverRows().size(), 1u);

    // ChangeValue and SetValue send no change events, so only the commit pass can carry these
    // edits into the files.
    page->getWebserverRows()[0]->getPathText()->ChangeValue("/data/web.rom");
    page->getWebserverRows()[0]->getCheckBox()->SetValue(true);
    // Given a path but no tick: the commit must write the path without selecting the file.
    page->getFitxerRows()[0]->getPathText()->ChangeValue("/data/logo.gif");
    EXPECT_TRUE(page->readValues());
    EXPECT_EQ(web->findFile("rom")->getFileName(), "/data/web.rom");
    EXPECT_TRUE(web->findFile("rom")->isSelected());
    EXPECT_EQ(web->findFile("logo")->getFileName(), "/data/logo.gif");
    EXPECT_FALSE(web->findFile("logo")->isSelected());

    // Reset as the controller runs it: every row empty and unticked, and a
    // further commit keeps it so.
    ASSERT_TRUE(web->revertValues());
    // Needed before the next commit, which would otherwise write the old paths and the tick back
    // from the controls.
    EXPECT_TRUE(page->showValues());
    for (CPanelFitxer* row : page->getFitxerRows()) {
        EXPECT_EQ(toStd(row->getPathText()->GetValue()), "");
        EXPECT_FALSE(row->getCheckBox()->GetValue());
    }
    EXPECT_EQ(toStd(page->getWebserverRows()[0]->getPathText()->GetValue()), "");
    EXPECT_FALSE(page->getWebserverRows()[0]->getCheckBox()->GetValue());
    EXPECT_TRUE(page->readValues());
    EXPECT_EQ(web->findFile("rom")->getFileName(), "");
    EXPECT_FALSE(web->findFile("rom")->isSelected());
    EXPECT_EQ(web->findFile("logo")->getFileName(), "");
}

TEST_F(FlashGroupPageTest, WithoutAGroupThePageIsEmptyAndRefusesBothPasses)
{
    CPanelFlashGrup* page = makePage(nullptr);
    EXPECT_EQ(page->getFlashGrup(), nullptr);
    EXPECT_EQ(page->getGrid(), nullptr);
    EXPECT_TRUE(page->GetChildren().empty());
    EXPECT_FALSE(page->showValues());
    EXPECT_FALSE(page->readValues());
}

TEST_F(FlashGroupPageTest, PagesAndRowsTakeTheirDefaultSizeUnlessGivenOne)
{
    // Position and size fall back separately: a position alone keeps the default 300 by 150 for a
    // page and 300 by 25 for a row, while a given size applies unchanged to both.
    struct Case {
        const char* what;
        wxPoint pos;
        wxSize size;
        wxRect expectedGroup;
        wxRect expectedRow;
    } cases[] = {
        {"defaults", wxDefaultPosition, wxDefaultSize, {0, 0, 300, 150}, {0, 0, 300, 25}},
        {"position", wxPoint(10, 20), wxDefaultSize, {10, 20, 300, 150}, {10, 20, 300, 25}},
        {"size", wxPoint(10, 20), wxSize(500, 60), {10, 20, 500, 60}, {10, 20, 500, 60}},
    };
    for (const Case& c : cases) {
        // No group or file is set, so the rectangles come from the constructors alone.
        auto* group = new CPanelFlashGrup(window, wxID_ANY, c.pos, c.size);
        auto* file = new CPanelFitxer(window, wxID_ANY, c.pos, c.size);
        auto* webserver = new CPanelWebserver(window, wxID_ANY, c.pos, c.size);
        EXPECT_EQ(group->GetRect(), c.expectedGroup) << c.what;
        EXPECT_EQ(file->GetRect(), c.expectedRow) << c.what;
        EXPECT_EQ(webserver->GetRect(), c.expectedRow) << c.what;
    }
}

// A picture of both shapes of the page, for looking at the layout. Saved
// under tests/screenshots/.
TEST_F(FlashGroupPageTest, Screenshot)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // Equal proportions let the table page and the files page share the width evenly.
    sizer->Add(makePage(model.findFlashGroup("agenda")), 1, wxEXPAND | wxALL, 5);
    sizer->Add(makePage(model.findFlashGroup("web")), 1, wxEXPAND | wxALL, 5);
    window->SetSizer(sizer);
    window->SetSize(0, 0, 1000, 460);
    window->SetBackgroundColour(*wxWHITE);
    window->Show();
    // Checks only that a non-empty result comes back; the look of the picture is left to whoever
    // opens it.
    EXPECT_FALSE(saveScreenshot(window, "flash-group.png").empty());
}

} // namespace
