// The scripted dialogs themselves, where a slip would hang the whole run
// rather than fail one test.

#include "tests/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

// Runs a real modal dialog whose scripted answer opens a second modal from inside it, then checks
// both results and the order in which the two were recorded.
TEST(DialogScriptTest, ADialogShownForRealThatOpensAnotherStillGetsItsAnswer)
{
    wxDialog outer(wxTheApp->GetTopWindow(), wxID_ANY, "Outer");
    outer.SetSizer(outer.CreateButtonSizer(wxOK | wxCANCEL));
    int innerAnswer = wxID_NONE;
    DialogScript dialogs;
    dialogs
        .whileShown([&](wxDialog* shown) {
            // innerAnswer doubles as the first-call flag: wxID_NONE leaves the outer dialog
            // unanswered, and once the inner one has set wxID_YES, a later call returns wxID_OK.
            if (innerAnswer == wxID_NONE) {
                wxMessageDialog inner(shown, "Inner", "Inner", wxYES_NO);
                innerAnswer = inner.ShowModal();
                return static_cast<int>(wxID_NONE);
            }
            return static_cast<int>(wxID_OK);
        })
        .pressDefault();
    EXPECT_EQ(outer.ShowModal(), wxID_OK);
    // Yes is the default button of a wxYES_NO box without wxNO_DEFAULT.
    EXPECT_EQ(innerAnswer, wxID_YES);
    ASSERT_EQ(dialogs.seen().size(), 2u);
    // The outer dialog comes first although the inner one is answered before it.
    EXPECT_EQ(dialogs.seen()[0].title, "Outer");
    EXPECT_EQ(dialogs.seen()[1].message, "Inner");
}
