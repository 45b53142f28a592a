// The editing page: title, the stack of code rows, the commit and redraw
// passes and emptying; and the legend under it.

#include "tests/gui/FrameFixture.h"
#include "tests/gui/GuiHarness.h"

#include "app/MyFrame.h"
#include "panels/toolkit/Text1252.h"
#include "model/CCodi.h"
#include "model/CEstat.h"
#include "model/CMesura.h"
#include "panels/programming/CPanelCodi.h"
#include "panels/programming/CPanelEdit.h"
#include "panels/programming/CPanelLlegenda.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

namespace {

// Exercises the programming page and the legend under it with real wxWidgets controls. The page
// fixture gives each test a fresh frame, an empty CPanelEdit in it and three nibble codes with
// known texts. The tests stack rows on those codes, move text with readAll() (rows to codes) and
// showAll() (codes to rows), and then compare codes, controls and sizer items. Rows work on bare
// pointers to codes that the fixture owns. A second fixture looks at the same page as the main
// window fills it, and the legend is tested on its own.
class EditPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new wxFrame(nullptr, wxID_ANY, "page");
        page = new CPanelEdit(window);
        for (int i = 0; i < 3; ++i) {
            codes.push_back(std::make_unique<CCodi>());
            codes.back()->setType(CCodi::TypeNibble4);
            // Address, description and value all derive from i, so a row bound to the wrong code
            // shows at once: code 1 has address "11", description "code 1" and value "1001".
            codes.back()->setKpAddress(std::to_string(10 + i));
            codes.back()->setDescr("code " + std::to_string(i));
            codes.back()->setValue(std::to_string(1000 + i));
            codes.back()->clearModified();
        }
    }
    void TearDown() override
    {
        // Destroying a top-level window is deferred to the event loop, so the flush lets the frame
        // and its page go while the codes their rows point to still exist. The codes are members
        // and are released only after TearDown().
        window->Destroy();
        flushEvents();
    }

    // Counts the title as well as the rows, unlike getCodiRowCount(): a title and two code rows
    // make 3.
    size_t sizerItems() const { return page->GetSizer()->GetItemCount(); }

    wxFrame* window = nullptr;
    CPanelEdit* page = nullptr;
    // Held through unique_ptr so that a code keeps its address while the vector grows, as it does
    // in the bit mask test.
    std::vector<std::unique_ptr<CCodi>> codes;
};

TEST_F(EditPageTest, StartsWhiteAndEmpty)
{
    EXPECT_EQ(page->GetBackgroundColour(), wxColour(255, 255, 255));
    EXPECT_EQ(page->getTitle(), nullptr);
    EXPECT_EQ(page->getCodiRowCount(), 0);
    EXPECT_EQ(sizerItems(), 0u);
    EXPECT_EQ(page->getDades(), nullptr);
    EXPECT_EQ(page->GetSize(), wxSize(400, 300));
    // Both passes and emptying are harmless on an empty page.
    page->readAll();
    page->showAll();
    page->clear();
    EXPECT_EQ(sizerItems(), 0u);
}

TEST_F(EditPageTest, TitleHeadsThePageAndIsReplacedInPlace)
{
    page->setTitle("Zones");
    ASSERT_NE(page->getTitle(), nullptr);
    // Kept to prove that the second setTitle() relabels the same control. A new control added
    // beside it would also raise the sizer count to 2.
    wxStaticText* first = page->getTitle();
    EXPECT_EQ(page->getTitle()->GetLabel(), "Zones");
    EXPECT_EQ(page->getTitle()->GetFont().GetPointSize(), 14);
    page->setTitle("Areas");
    EXPECT_EQ(page->getTitle(), first);
    EXPECT_EQ(page->getTitle()->GetLabel(), "Areas");
    EXPECT_EQ(sizerItems(), 1u);
}

TEST_F(EditPageTest, RowsAreNumberedInOrderAndAgainAfterClear)
{
    page->setTitle("Group");
    EXPECT_EQ(page->addCodiPanel(codes[0].get()), 0);
    EXPECT_EQ(page->addCodiPanel(codes[1].get()), 1);
    EXPECT_EQ(sizerItems(), 3u);
    EXPECT_EQ(page->getCodi(0), codes[0].get());
    EXPECT_EQ(page->getCodi(1), codes[1].get());
    EXPECT_EQ(page->getCodi(-1), nullptr);
    EXPECT_EQ(page->getCodi(2), nullptr);
    // Rows lie below the title in the order they came.
    EXPECT_EQ(page->GetSizer()->GetItem(size_t(0))->GetWindow(), page->getTitle());
    // The title takes sizer item 0, so code row i sits at item i + 1 while its own index still
    // starts at 0.
    EXPECT_EQ(page->GetSizer()->GetItem(size_t(2))->GetWindow(), page->getCodiRow(1));

    page->clear();
    EXPECT_EQ(page->getTitle(), nullptr);
    EXPECT_EQ(page->getCodiRowCount(), 0);
    EXPECT_EQ(sizerItems(), 0u);
    // An empty sizer alone could mean that the controls were only detached. No children left shows
    // that clear() also removed the windows.
    EXPECT_EQ(page->GetChildren().size(), 0u);
    EXPECT_EQ(page->addCodiPanel(codes[2].get()), 0);
}

TEST_F(EditPageTest, CommitAndRedrawPassesReachEveryRow)
{
    for (auto& code : codes) {
        page->addCodiPanel(code.get());
    }
    for (int i = 0; i < 3; ++i) {
        // ChangeValue() sends no text event, so the codes can take the new texts only through
        // readAll().
        page->getCodiRow(i)->getTextControl()->ChangeValue(std::to_string(2000 + i));
    }
    page->readAll();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(codes[i]->getValue(), std::to_string(2000 + i));
    }
    for (int i = 0; i < 3; ++i) {
        codes[i]->setValue(std::to_string(3000 + i));
    }
    page->showAll();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(toStd(page->getCodiRow(i)->getTextControl()->GetValue()), std::to_string(3000 + i));
    }
}

TEST_F(EditPageTest, ClearDoesNotCommitWhatTheRowsHold)
{
    page->addCodiPanel(codes[0].get());
    page->getCodiRow(0)->getTextControl()->ChangeValue("9999");
    page->clear();
    // The code keeps the "1000" from SetUp() and the typed "9999" is lost: a caller who wants to
    // keep edits must call readAll() before clear().
    EXPECT_EQ(codes[0]->getValue(), "1000");
}

TEST_F(EditPageTest, MeasureRowsAndPagesStackAndGoWithClear)
{
    CEstat state(8);
    CMesura first;
    CMesura second;
    EXPECT_EQ(page->addMesuraPanel(&first), 0);
    EXPECT_EQ(page->addMesuraPanel(&second), 1);
    EXPECT_EQ(page->getMesura(1), &second);
    EXPECT_EQ(page->getMesura(2), nullptr);
    EXPECT_TRUE(page->addVRPanel(&state));
    EXPECT_EQ(page->getVREstat(), &state);
    page->readAll();
    page->showAll();
    // Two measure rows and one VR page make three items, and neither pass adds to or removes from
    // the stack.
    EXPECT_EQ(sizerItems(), 3u);

    page->clear();
    EXPECT_EQ(page->getMesuraRowCount(), 0);
    EXPECT_EQ(page->getVREstat(), nullptr);
    EXPECT_EQ(page->getEvents(), nullptr);
    EXPECT_EQ(sizerItems(), 0u);
    EXPECT_EQ(page->GetChildren().size(), 0u);
    EXPECT_EQ(page->addMesuraPanel(&first), 0);
}

TEST_F(EditPageTest, PanelsStackedInOneAssemblyAreLaidOutOnceItEndsAsOneByOne)
{
    // A bit mask row is taller than the others.
    codes.push_back(std::make_unique<CCodi>());
    codes.back()->setType(CCodi::TypeBitmask);
    codes.back()->setDescr("options");
    codes.back()->setValue("10100000");
    CMesura measure;
    const int rows = static_cast<int>(codes.size());
    auto build = [&] {
        page->setTitle("Group");
        for (auto& code : codes) {
            page->addCodiPanel(code.get());
        }
        page->addMesuraPanel(&measure);
    };
    auto placed = [&] {
        std::vector<wxRect> rects;
        for (wxWindow* child : page->GetChildren()) {
            rects.push_back(child->GetRect());
        }
        return rects;
    };

    build();
    const std::vector<wxRect> oneByOne = placed();
    // Compared as well as the rectangles because the virtual size sets the scroll range: rows
    // could be placed correctly and still be out of reach.
    const wxSize virtualOneByOne = page->GetVirtualSize();
    page->clear();

    page->beginAssembly();
    build();
    // Until the assembly ends every row stays where it was created.
    for (int i = 0; i < rows; ++i) {
        EXPECT_EQ(page->getCodiRow(i)->GetPosition(), wxPoint(0, 0)) << i;
    }
    page->endAssembly();
    EXPECT_EQ(placed(), oneByOne);
    EXPECT_EQ(page->GetVirtualSize(), virtualOneByOne);
    // Guards the comparison above, which would also hold if both builds had left their rows piled
    // up at the origin.
    EXPECT_GT(page->getCodiRow(rows - 1)->GetPosition().y, page->getCodiRow(0)->GetPosition().y);

    // An end without a beginning lays nothing out: a row moved off its place
    // stays there. And the next page is laid out row by row again.
    const wxPoint aside = page->getCodiRow(0)->GetPosition() + wxPoint(0, 40);
    page->getCodiRow(0)->Move(aside);
    page->endAssembly();
    EXPECT_EQ(page->getCodiRow(0)->GetPosition(), aside);
    page->clear();
    build();
    EXPECT_EQ(placed(), oneByOne);
}

class EditPageInWindowTest : public FrameTest {
};

TEST_F(EditPageInWindowTest, AGroupsRowsLieOneBelowAnotherInTabOrderWithinTheScrollArea)
{
    start();
    newInstallation("KX100", "2");
    select("System");
    CPanelEdit* page = frame->getPanelEdit();
    const int rows = page->getCodiRowCount();
    ASSERT_GT(rows, 3);

    // Tab goes from window to window in the order of the page's children.
    std::vector<wxWindow*> expected = {page->getTitle()};
    for (int i = 0; i < rows; ++i) {
        expected.push_back(page->getCodiRow(i));
    }
    const wxWindowList& children = page->GetChildren();
    EXPECT_EQ(std::vector<wxWindow*>(children.begin(), children.end()), expected);

    // Rows keep a margin of 5 pixels on both sides. With a client width of 600, a row is 590 wide
    // and covers pixels 5 to 594.
    const int width = page->GetClientSize().GetWidth() - 10;
    int bottom = page->getTitle()->GetRect().GetBottom();
    for (int i = 0; i < rows; ++i) {
        const wxRect row = page->getCodiRow(i)->GetRect();
        EXPECT_EQ(row.x, 5) << i;
        EXPECT_EQ(row.width, width) << i;
        // GetBottom() is the last pixel inside a rectangle, so a strictly greater y is what rules
        // out an overlap.
        EXPECT_GT(row.y, bottom) << i;
        EXPECT_GE(row.height, page->getCodiRow(i)->GetBestSize().GetHeight()) << i;
        bottom = row.GetBottom();
    }
    // The 1 turns the last pixel into a height and the 5 is the lower margin: a last row ending at
    // pixel 799 needs a virtual height of at least 805.
    EXPECT_GE(page->GetVirtualSize().GetHeight(), bottom + 1 + 5);
}

TEST(LegendTest, OneTextReplacedInPlaceAndCleared)
{
    auto* window = new wxFrame(nullptr, wxID_ANY, "legend");
    auto* legend = new CPanelLlegenda(window);
    // Clearing before a text was set must be harmless, since the text control is created only by
    // the first setText().
    legend->clear();
    EXPECT_EQ(legend->getTextControl(), nullptr);
    legend->setText("first");
    wxStaticText* text = legend->getTextControl();
    ASSERT_NE(text, nullptr);
    legend->setText("second");
    EXPECT_EQ(legend->getTextControl(), text);
    EXPECT_EQ(text->GetLabel(), "second");
    EXPECT_EQ(text->GetFont().GetPointSize(), 12);
    EXPECT_EQ(legend->GetSizer()->GetItemCount(), 1u);
    legend->clear();
    EXPECT_EQ(legend->getTextControl(), nullptr);
    EXPECT_EQ(legend->GetSizer()->GetItemCount(), 0u);
    window->Destroy();
    flushEvents();
}

} // namespace
