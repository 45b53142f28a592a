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
#include <wx/splitter.h>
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

// A short window, and one whose tree is widened until the page is narrower
// than the form: each control Tab reaches is brought whole into view, down
// and sideways.
TEST_F(KeyboardReachTest, TabThroughTheDataPageOfAShortWindowKeepsTheFocusInView)
{
    start();
    newInstallation("KX100", "2");
    const wxSize firstSize = frame->GetSize();
    auto* inner = dynamic_cast<wxSplitterWindow*>(frame->getOuterSplitter()->GetWindow1());
    ASSERT_NE(inner, nullptr);
    struct Case {
        const char* what;
        int sash;
    } cases[] = {
        {"short window", 150},
        {"short window, tree widened", firstSize.GetWidth() - 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->SetSize(firstSize.GetWidth(), 420);
        inner->SetSashPosition(c.sash);
        select("Data");
        for (int turn = 0; turn < 5; ++turn) {
            flushEvents();
            frame->Update();
        }
        CPanelEdit* page = frame->getPanelEdit();
        CPanelDades* form = page->getDadesPanel();
        ASSERT_NE(form, nullptr);
        ASSERT_GT(page->GetVirtualSize().GetHeight(), page->GetClientSize().GetHeight())
            << "the page fits: nothing to show";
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
            // A control wider than the view shows from its start.
            const wxRect view(page->GetClientSize());
            const wxRect place = inView(focused);
            EXPECT_TRUE(place.y >= 0 && place.GetBottom() < view.height && place.x >= 0 &&
                        (place.GetRight() < view.width || place.width > view.width))
                << press << ": focus at " << inView(focused).x << ".." << inView(focused).GetRight() << " x "
                << inView(focused).y << ".." << inView(focused).GetBottom() << " of " << view.width << " x "
                << view.height;
            reachedLast = focused == form->getField(CPanelDades::FieldIpCraLnkPort);
        }
        EXPECT_TRUE(reachedLast);
    }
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
