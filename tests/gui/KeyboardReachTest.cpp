// The keyboard on pages longer than their window: Tab moves the focus from
// control to control and the page follows it, so what the installer types
// or toggles next is always on screen.

#include "tests/gui/FrameFixture.h"
#include "tests/gui/GtkInput.h"
#include "tests/gui/GuiHarness.h"

#include "app/MyFrame.h"
#include "panels/programming/CPanelBitGrup.h"
#include "panels/programming/CPanelDades.h"
#include "panels/programming/CPanelEdit.h"
#include "panels/programming/CPanelKeyPad.h"

#include <gtest/gtest.h>

#include <wx/grid.h>
#include <wx/textctrl.h>

namespace {

class KeyboardReachTest : public FrameTest {
protected:
    // Where a window lies in the page's view, the page scrolled as it is.
    wxRect inView(const wxWindow* window) const
    {
        CPanelEdit* page = frame->getPanelEdit();
        return wxRect(page->ScreenToClient(window->GetScreenPosition()), window->GetSize());
    }
};

TEST_F(KeyboardReachTest, TabThroughTheDataPageOfAShortWindowKeepsTheFocusInView)
{
    start();
    newInstallation("KX100", "2");
    frame->SetSize(frame->GetSize().GetWidth(), 420);
    select("Data");
    CPanelDades* form = frame->getPanelEdit()->getDadesPanel();
    ASSERT_NE(form, nullptr);
    const wxRect view(frame->getPanelEdit()->GetClientSize());
    ASSERT_GT(frame->getPanelEdit()->GetVirtualSize().GetHeight(), view.height) << "the page fits: nothing to show";
    form->getField(CPanelDades::FieldNomInstal)->SetFocus();
    flushEvents();

    bool reachedLast = false;
    for (int press = 0; press < 30 && !reachedLast; ++press) {
        GtkInput::pressKey(frame, GtkInput::KeyTab);
        flushEvents();
        wxWindow* focused = wxWindow::FindFocus();
        if (focused == nullptr) {
            // The focus is on a part of a control the toolkit keeps to
            // itself: the type list's drop-down button.
            continue;
        }
        EXPECT_TRUE(view.Contains(inView(focused)))
            << press << ": focus at " << inView(focused).y << ".." << inView(focused).GetBottom() << " of "
            << view.height;
        reachedLast = focused == form->getField(CPanelDades::FieldIpCraLnkPort);
    }
    EXPECT_TRUE(reachedLast);
}

// On the page of a bit group the grid is the last control: Tab past its
// last cell goes round to the tree, and Shift+Tab from the tree comes back.
// The keypad bar shown while not connected has nothing the keyboard may
// reach (its fields are disabled), so the way out passes it by, in both
// directions.
TEST_F(KeyboardReachTest, TabLeavesTheBitGridOfAPageForTheTree)
{
    start();
    newInstallation("KX100", "2");
    toggleTool(ID_TOOL_KEYPAD, true);
    flushEvents();
    ASSERT_TRUE(frame->getKeyPad()->IsShown());
    select("Zone attributes");
    CPanelBitGrup* panel = frame->getPanelEdit()->getBitGrupPanel();
    ASSERT_NE(panel, nullptr);
    wxGrid* grid = panel->getGrid();
    grid->SetGridCursor(0, grid->GetNumberCols() - 1);
    grid->GetGridWindow()->SetFocus();
    flushEvents();
    ASSERT_TRUE(GtkInput::hasKeyboard(grid));

    GtkInput::pressKey(frame, GtkInput::KeyTab);
    flushEvents();
    EXPECT_FALSE(GtkInput::hasKeyboard(grid));
    EXPECT_FALSE(GtkInput::hasKeyboard(frame->getKeyPad()));
    EXPECT_TRUE(GtkInput::hasKeyboard(frame->getTree()));

    // Shift+Tab from the tree, then from the grid's first cell: back to the
    // grid, then on to the tree again.
    GtkInput::pressKey(frame, GtkInput::KeyShiftTab, GtkInput::ShiftHeld);
    flushEvents();
    EXPECT_TRUE(GtkInput::hasKeyboard(grid));
    grid->SetGridCursor(0, 0);
    GtkInput::pressKey(frame, GtkInput::KeyShiftTab, GtkInput::ShiftHeld);
    flushEvents();
    EXPECT_FALSE(GtkInput::hasKeyboard(frame->getKeyPad()));
    EXPECT_TRUE(GtkInput::hasKeyboard(frame->getTree()));
}

} // namespace
