// The pages and lists in the window as the installer first sees it: a page
// taller than its window scrolls to its last control, a short list shows
// every entry, and GTK, which lays out every widget, never gets a size it
// has to complain about.

#include "tests/gui/FrameFixture.h"
#include "tests/gui/GtkComplaints.h"
#include "tests/gui/GtkInput.h"
#include "tests/gui/GuiHarness.h"

#include "app/MyFrame.h"
#include "controller/CGestor.h"
#include "model/CEstat.h"
#include "model/CGrafic.h"
#include "model/CModel.h"
#include "panels/monitoring/CPanelEstat.h"
#include "panels/monitoring/CPanelEvents.h"
#include "panels/monitoring/CPanelGrafic.h"
#include "panels/programming/CPanelDades.h"
#include "panels/programming/CPanelEdit.h"
#include "panels/toolkit/Text1252.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string MapsFolder = std::string(KESTRIN_FIXTURES) + "/gui/maps";

class PageFitTest : public FrameTest {
protected:
    // Where a window lies in the page's view (its client area), the page
    // scrolled as it is.
    wxRect inView(const wxWindow* window) const
    {
        CPanelEdit* page = frame->getPanelEdit();
        return wxRect(page->ScreenToClient(window->GetScreenPosition()), window->GetSize());
    }
    bool wholeInView(const wxWindow* window) const
    {
        return wxRect(frame->getPanelEdit()->GetClientSize()).Contains(inView(window));
    }
    // A choice list shown for real: once GTK has laid it out and drawn it,
    // the rows it shows at once are noted and the item is picked with
    // Enter, or the list cancelled when the item is empty.
    std::function<int(wxDialog*)> pickShown(const std::string& item)
    {
        auto turns = std::make_shared<int>(0);
        return [this, item, turns](wxDialog* dialog) {
            // The list is allocated and drawn some turns after it maps.
            if (!GtkInput::isMapped(dialog) || ++*turns < 5) {
                return static_cast<int>(wxID_NONE);
            }
            if (*turns > 5) {
                // Enter was pressed and the dialog is on its way out.
                return static_cast<int>(wxID_NONE);
            }
            for (wxWindow* child : dialog->GetChildren()) {
                if (auto* list = dynamic_cast<wxListBox*>(child)) {
                    if (list->GetCountPerPage() < static_cast<int>(list->GetCount())) {
                        listsCut.push_back(toStd(dialog->GetTitle()));
                    }
                    if (!item.empty()) {
                        const int line = list->FindString(toWx(item), true);
                        EXPECT_NE(line, wxNOT_FOUND) << item;
                        list->SetSelection(line);
                    }
                }
            }
            if (item.empty()) {
                return static_cast<int>(wxID_CANCEL);
            }
            EXPECT_TRUE(GtkInput::pressEnter(dialog));
            return static_cast<int>(wxID_NONE);
        };
    }

    // The titles of the lists that showed fewer rows than they hold.
    std::vector<std::string> listsCut;
};

// Every warning set: the box lists all eight below the zones, areas and
// outputs, and the last is in view, scrolled to when the page is taller than
// the window.
TEST_F(PageFitTest, StatePageScrollsDownToItsLastWarning)
{
    start();
    newInstallation("KX100", "2");
    CEstat& state = gestor->installation.getMainComponent().getState();
    unsigned char status[CEstat::StatusBlockSize] = {};
    status[7] = 0xFF;
    ASSERT_TRUE(state.setStatusBytes(status, sizeof status));
    select("General", "State");
    CPanelEdit* page = frame->getPanelEdit();
    CPanelEstat* estat = page->getEstatPanel();
    ASSERT_NE(estat, nullptr);
    wxStaticText* lastWarning = estat->getWarningText(CPanelEstat::WarningCount - 1);
    ASSERT_TRUE(lastWarning->IsShown());
    // The lists keep the height their rows need.
    EXPECT_GE(estat->GetSize().GetHeight(), estat->GetBestSize().GetHeight());

    if (page->GetVirtualSize().GetHeight() > page->GetClientSize().GetHeight()) {
        ASSERT_TRUE(GtkInput::dragScrollBar(page, 1.0)) << "the page does not scroll";
        flushEvents();
    }
    EXPECT_TRUE(wholeInView(lastWarning)) << inView(lastWarning).y << " of " << page->GetClientSize().GetHeight();
    EXPECT_TRUE(wholeInView(estat->getWarningIcon(CPanelEstat::WarningCount - 1)));
    EXPECT_EQ(toStd(lastWarning->GetLabel()), "Alarm memory");
}

TEST_F(PageFitTest, ChoiceListsShowWithoutAComplaintFromGtk)
{
    start();
    struct Case {
        const char* what;
        std::function<void()> open;
        size_t dialogs;
    } cases[] = {
        {"Choose model and Choose version",
         [this] {
             DialogScript dialogs;
             dialogs.whileShown(pickShown("KX100")).whileShown(pickShown("2")).press(wxID_OK);
             command(ID_MENU_NEW);
             EXPECT_EQ(dialogs.seen().size(), 3u);
             ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"New Installation created"});
         }},
        {"Choose connection type",
         [this] {
             DialogScript dialogs;
             dialogs.whileShown(pickShown(""));
             command(ID_MENU_CONFIGURE);
             EXPECT_EQ(dialogs.seen().size(), 1u);
         }},
        {"Assign output",
         [this] {
             select("Graphic");
             CPanelGrafic* maps = frame->getPanelEdit()->getGraficPanel();
             ASSERT_NE(maps, nullptr);
             maps->getMapChoice()->SetStringSelection("Map 1");
             wxCommandEvent chosen(wxEVT_COMBOBOX, CPanelGrafic::MapChoiceId);
             maps->GetEventHandler()->ProcessEvent(chosen);
             wxCommandEvent edit(wxEVT_BUTTON, CPanelGrafic::EditButtonId);
             maps->GetEventHandler()->ProcessEvent(edit);
             ASSERT_TRUE(maps->isEditMode());
             DialogScript dialogs;
             dialogs.whileShown(pickShown(""));
             wxCommandEvent tool(wxEVT_TOOL, CPanelGrafic::OutputToolId);
             maps->getToolBar()->GetEventHandler()->ProcessEvent(tool);
             ASSERT_EQ(dialogs.seen().size(), 1u);
             EXPECT_EQ(dialogs.seen()[0].title, "Assign output");
         }},
    };
    for (const Case& c : cases) {
        GtkComplaints complaints;
        c.open();
        flushEvents();
        EXPECT_EQ(complaints.messages(), std::vector<std::string>()) << c.what;
    }
    // A short list shows every entry at once.
    EXPECT_EQ(listsCut, std::vector<std::string>());
}

// A machine with a port or a few. The toolkit first makes a list of up to
// three entries three rows of the font's estimate tall; three rows as GTK
// draws them are taller, and a scroll bar fitted into that first height is
// shorter than the bar itself.
TEST_F(PageFitTest, ComPortListOfAFewPortsShowsWithoutAComplaintFromGtk)
{
    start();
    newInstallation("KX100", "2");
    for (int ports : {1, 2, 3, 4}) {
        // The program folder's ports take their numbers before the
        // machine's own ports of the same numbers.
        std::filesystem::remove_all(folder->file("ports"));
        std::filesystem::create_directory(folder->file("ports"));
        for (int number = 1; number <= ports; ++number) {
            std::filesystem::create_symlink("/dev/null", folder->file("ports/COM" + std::to_string(number)));
        }
        GtkComplaints complaints;
        DialogScript dialogs;
        dialogs.whileShown(pickShown("1 - Local")).whileShown(pickShown(""));
        command(ID_MENU_CONFIGURE);
        flushEvents();
        ASSERT_EQ(dialogs.seen().size(), 2u) << ports;
        EXPECT_GE(dialogs.seen()[1].choices.size(), static_cast<size_t>(ports));
        EXPECT_EQ(complaints.messages(), std::vector<std::string>()) << ports << " ports";
    }
    EXPECT_EQ(listsCut, std::vector<std::string>());
}

TEST_F(PageFitTest, EventsPageBesideAWiderTreeKeepsItsButtonsWhole)
{
    start();
    newInstallation("KX100", "2");
    select("Events");
    CPanelEvents* events = frame->getPanelEdit()->getEventsPanel();
    ASSERT_NE(events, nullptr);
    auto* inner = dynamic_cast<wxSplitterWindow*>(frame->getOuterSplitter()->GetWindow1());
    ASSERT_NE(inner, nullptr);

    GtkComplaints complaints;
    for (int widening : {50, 100, 150}) {
        SCOPED_TRACE(widening);
        inner->SetSashPosition(150 + widening);
        // The page is laid out and drawn again at its new width.
        for (int turn = 0; turn < 5; ++turn) {
            flushEvents();
            frame->Update();
        }
        for (const char* label : {"Export", "Clear"}) {
            wxWindow* button = wxWindow::FindWindowByLabel(label, events);
            ASSERT_NE(button, nullptr) << label;
            EXPECT_GE(button->GetSize().GetWidth(), button->GetBestSize().GetWidth()) << label;
            EXPECT_GE(inView(button).GetLeft(), 0) << label;
            EXPECT_LE(inView(button).GetRight(), frame->getPanelEdit()->GetClientSize().GetWidth()) << label;
        }
    }
    EXPECT_EQ(complaints.messages(), std::vector<std::string>());
}

// Pages of controls side by side are wider than the page of a small window,
// or beside a widened tree: the page scrolls sideways to their right edge,
// every control keeps the width it needs, and GTK has nothing to say about
// it. A page that fits does not scroll sideways.
TEST_F(PageFitTest, PagesWiderThanTheWindowScrollSidewaysToTheirRightEdge)
{
    start();
    newInstallation("KX100", "2");
    auto* inner = dynamic_cast<wxSplitterWindow*>(frame->getOuterSplitter()->GetWindow1());
    ASSERT_NE(inner, nullptr);
    CPanelEdit* page = frame->getPanelEdit();
    const wxSize firstSize = frame->GetSize();
    auto settle = [this] {
        for (int turn = 0; turn < 5; ++turn) {
            flushEvents();
            frame->Update();
        }
    };
    select("General", "State");
    settle();
    ASSERT_GE(page->GetClientSize().GetWidth(), page->getEstatPanel()->GetBestSize().GetWidth());
    EXPECT_FALSE(GtkInput::dragScrollBar(page, 1.0, GtkInput::Bar::Horizontal)) << "a page that fits scrolls";

    // The controls at the right edge of the state page and of the Data form.
    auto stateRight = [page] {
        return std::vector<wxWindow*>{wxWindow::FindWindowByLabel("Disarm", page->getEstatPanel()),
                                      wxWindow::FindWindowByLabel("Disable", page->getEstatPanel())};
    };
    auto dataRight = [page] {
        CPanelDades* form = page->getDadesPanel();
        return std::vector<wxWindow*>{form->getField(CPanelDades::FieldNomInstal),
                                      form->getField(CPanelDades::FieldIpCraLnkPort), form->getCallbackCheck()};
    };
    const wxSize small(800, 600);
    const int widened = firstSize.GetWidth() - 420;
    struct Case {
        const char* what;
        wxSize window;
        int sash;
        const char* item;
        const char* within;
        std::function<std::vector<wxWindow*>()> rightmost;
    } cases[] = {
        {"state page, window of 800 x 600", small, 150, "General", "State", stateRight},
        {"state page, tree widened", firstSize, widened, "General", "State", stateRight},
        {"Data, tree widened", firstSize, widened, "Data", "", dataRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GtkComplaints complaints;
        frame->Maximize(false);
        frame->SetSize(c.window);
        inner->SetSashPosition(c.sash);
        select(c.item, c.within);
        settle();
        const std::vector<wxWindow*> rightmost = c.rightmost();
        if (!GtkInput::dragScrollBar(page, 1.0, GtkInput::Bar::Horizontal)) {
            ADD_FAILURE() << "the page does not scroll sideways";
            continue;
        }
        settle();
        const int viewWidth = page->GetClientSize().GetWidth();
        for (wxWindow* control : rightmost) {
            ASSERT_NE(control, nullptr);
            EXPECT_LT(inView(control).GetRight(), viewWidth) << toStd(control->GetLabel());
            EXPECT_GE(control->GetSize().GetWidth(), control->GetBestSize().GetWidth())
                << toStd(control->GetLabel());
        }
        // Back at the left edge the page shows its left column again.
        ASSERT_TRUE(GtkInput::dragScrollBar(page, 0.0, GtkInput::Bar::Horizontal));
        settle();
        EXPECT_EQ(page->CalcUnscrolledPosition(wxPoint(0, 0)).x, 0);
        EXPECT_EQ(complaints.messages(), std::vector<std::string>());
    }
}

} // namespace

// With nothing to warn of, the empty box still shows its whole frame: the
// sizer used to give it less than the frame needs, and its bottom edge fell
// off the page.
TEST_F(PageFitTest, StatePageWithoutWarningsShowsTheirBoxWhole)
{
    start();
    newInstallation("KX100", "2");
    CEstat& state = gestor->installation.getMainComponent().getState();
    unsigned char status[CEstat::StatusBlockSize] = {};
    ASSERT_TRUE(state.setStatusBytes(status, sizeof status));
    select("General", "State");
    CPanelEstat* estat = frame->getPanelEdit()->getEstatPanel();
    ASSERT_NE(estat, nullptr);
    wxStaticBox* box = nullptr;
    for (wxWindow* child : estat->GetChildren()) {
        if (auto* found = dynamic_cast<wxStaticBox*>(child)) {
            box = found;
        }
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(toStd(box->GetLabel()), "Warning messages");
    flushEvents();
    EXPECT_GE(box->GetSize().GetHeight(), box->GetBestSize().GetHeight());
    EXPECT_TRUE(wholeInView(box)) << inView(box).GetBottom() << " of "
                                  << frame->getPanelEdit()->GetClientSize().GetHeight();
}
