// The progress dialog of an operation never reaches its maximum while the
// operation runs, however many steps the operation takes.

#include "tests/gui/GuiHarness.h"

#include "app/WxProgress.h"

#include <gtest/gtest.h>

#include <wx/progdlg.h>
#include <wx/toplevel.h>

namespace {

// Finds the progress dialog among the open windows, or null. Closed top-level windows can linger
// until events are processed, so those already being deleted are skipped.
wxProgressDialog* openDialog()
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<wxProgressDialog*>(window)) {
            if (!dialog->IsBeingDeleted()) {
                return dialog;
            }
        }
    }
    return nullptr;
}

TEST(WxProgress, StaysBelowTheMaximumAndOpenUntilTheOperationEnds)
{
    {
        WxProgress progress("Receiving...", "Receiving...", 5);
        wxProgressDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        // With a maximum of 5 the value must stay within 0 to 4: steps 5 and 9 both stop at 4, and
        // -3, the last one, leaves 0.
        for (int step : {1, 4, 5, 9, -3}) {
            EXPECT_TRUE(progress.update(step)) << step;
            EXPECT_LE(dialog->GetValue(), 4) << step;
            EXPECT_GE(dialog->GetValue(), 0) << step;
            EXPECT_TRUE(dialog->IsShown()) << step;
        }
        EXPECT_EQ(dialog->GetValue(), 0);
        progress.update(5, "Nearly done");
        EXPECT_EQ(dialog->GetValue(), 4);
        EXPECT_EQ(dialog->GetMessage(), "Nearly done");
    }
    // Lets the pending deletion of the dialog happen before looking for it again.
    flushEvents();
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(assertionCount(), 0);
}

// A maximum of 0 leaves no room below it, yet the dialog must open and accept a step.
TEST(WxProgress, DialogWithAMaximumOfOneOrLessStillOpens)
{
    WxProgress progress("Sending...", "Sending...", 0);
    EXPECT_TRUE(progress.update(1));
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_TRUE(openDialog()->IsShown());
}

} // namespace
