// Graphic maps page: the mosaic and single-map layouts, edit mode, the names
// it offers when an element is added, and choosing a map image.

#include "tests/gui/FrameFixture.h"
#include "tests/gui/GtkInput.h"
#include "tests/gui/GuiHarness.h"
#include "tests/gui/PerturbedHeap.h"
#include "tests/platform/DeclaredPictures.h"

#include "app/MyFrame.h"
#include "panels/toolkit/Text1252.h"
#include "controller/CGestor.h"
#include "model/CModel.h"
#include "panels/programming/CPanelEdit.h"
#include "model/CCodi.h"
#include "model/CEstat.h"
#include "model/CGrafic.h"
#include "model/CGrup.h"
#include "model/CMapElement.h"
#include "model/CMesura.h"
#include "panels/monitoring/CPanelGrafic.h"
#include "panels/monitoring/CPanelMapa.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tests append "/plan.gif" to this, so it carries no slash at the end. Wrapping the macro in
// std::string first makes the + join strings instead of adding pointers.
const std::string MapsFolder = std::string(KESTRIN_FIXTURES) + "/gui/maps";

// Picks a line of a choice dialog by its position, as a click on it and OK
// would; the dialog keeps the choice only when its OK handler runs.
struct ChoiceLine : wxSingleChoiceDialog {
    // The line number is captured by value, because the script runs the returned function later,
    // when the dialog is up. DoChoice is protected in wxSingleChoiceDialog. Naming it through this
    // derived struct yields a pointer to the base member, which can be called on the real dialog
    // although no ChoiceLine is ever created.
    static DialogScript::Answer pick(int line)
    {
        return [line](wxDialog* dialog) {
            // A dialog of another kind gives a null pointer here, which is reported as a test
            // failure and answered with Cancel so that the test can go on to its end.
            auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog);
            if (choice == nullptr) {
                ADD_FAILURE() << "expected a choice dialog";
                return static_cast<int>(wxID_CANCEL);
            }
            // The list box is found by type among the dialog's direct children. Setting its
            // selection from code sends no event, so the dialog still holds its old choice until
            // DoChoice reads the list.
            for (wxWindow* child : choice->GetChildren()) {
                if (auto* list = dynamic_cast<wxListBox*>(child)) {
                    list->SetSelection(line);
                }
            }
            // It also tries to end a modal loop that the script never started.
            wxAssertHandler_t previous = wxSetAssertHandler(nullptr);
            (choice->*(&ChoiceLine::DoChoice))();
            // Asserts are silenced for the DoChoice call alone; putting the former handler back
            // lets later asserts in the same test be reported again.
            wxSetAssertHandler(previous);
            return static_cast<int>(wxID_OK);
        };
    }
};

// A command of one of the page's controls.
void send(CPanelGrafic* page, wxEventType type, wxWindowID id)
{
    // ProcessEvent runs the page's handler before it returns, so callers can check the page at
    // once. A dialog opened by that handler runs inside this call too, which is why tests set up
    // their DialogScript before calling send.
    wxCommandEvent event(type, id);
    event.SetEventObject(page);
    page->GetEventHandler()->ProcessEvent(event);
}

// The map choice as the installer makes it.
void chooseMap(CPanelGrafic* page, const std::string& choice)
{
    // Setting the selection from code does not send the combo box event, so it is sent by hand
    // afterwards. A label that is not in the list fails here and leaves this helper before the
    // event goes out, but the calling test runs on.
    ASSERT_TRUE(page->getMapChoice()->SetStringSelection(toWx(choice)));
    send(page, wxEVT_COMBOBOX, CPanelGrafic::MapChoiceId);
}

// Gives each test a shown window with an empty panel, and a CEstat that pages use unless told
// otherwise. Pages receive plain pointers to the record and the name groups, so the fixture owns
// those objects and keeps them until after TearDown has taken the window away.
class GraphicPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Image handlers are registered for the whole process, so the PNG handler serves as the
        // sign that an earlier test already did it. Without them the GIF maps could not be
        // decoded.
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
            wxInitAllImageHandlers();
        }
        // The folder is made before the window and released after it, so it is there for as long
        // as a page may use it.
        folder = std::make_unique<ProgramFolder>();
        window = new wxFrame(nullptr, wxID_ANY, "maps");
        holder = new wxPanel(window, wxID_ANY);
        window->SetClientSize(900, 700);
        window->Show();
    }
    void TearDown() override
    {
        // Destroy on a frame is carried out later, from the event loop. Flushing the events here
        // lets the pages go while the record and groups they point to still exist; those members
        // are destroyed after TearDown.
        window->Destroy();
        flushEvents();
        folder.reset();
    }

    // Two outputs and two relays.
    void addSwitches()
    {
        // The record takes ownership of each CMesura. With two outputs, the relays' names start at
        // index 2 of the output names.
        for (int i = 0; i < 2; ++i) {
            state.addOutput(std::make_unique<CMesura>());
            state.addRelay(std::make_unique<CMesura>());
        }
    }

    // The group gets plain pointers while the codes vector owns the codes. Since both vectors hold
    // unique_ptr, their growth moves the pointers and not the objects, so groups returned earlier
    // stay valid for the rest of the test.
    CGrup* aliasGroup(const std::vector<std::string>& names)
    {
        groups.push_back(std::make_unique<CGrup>());
        for (const std::string& name : names) {
            codes.push_back(std::make_unique<CCodi>());
            codes.back()->setValue(name);
            groups.back()->addCode(codes.back().get());
        }
        return groups.back().get();
    }

    // Names and controller are handed over before the record. A null record here means the
    // fixture's own state, so a page that really has no record must be put together by hand, as
    // PageWithoutRecordBuildsNothing does. The holder panel, as parent, deletes the page.
    CPanelGrafic* makePage(CGrup* zones = nullptr, CGrup* areas = nullptr, CGrup* outputs = nullptr,
                           CEstat* record = nullptr)
    {
        auto* page = new CPanelGrafic(holder, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                      "scrolledWindow");
        page->setNames(zones, areas, outputs);
        page->setGestor(nullptr);
        page->setState(record != nullptr ? record : &state);
        // The holder has no sizer, so the page is sized by hand to fit inside the 900 by 700
        // window. Layout then places the controls at once, which tests that compare map sizes rely
        // on.
        page->SetSize(0, 0, 880, 680);
        page->Layout();
        return page;
    }

    // The page's first look: four maps side by side, no editing offered.
    static void expectMosaicInViewMode(CPanelGrafic* page)
    {
        EXPECT_TRUE(page->isMosaic());
        EXPECT_FALSE(page->isEditMode());
        EXPECT_FALSE(page->getEditButton()->IsEnabled());
        EXPECT_EQ(toStd(page->getEditButton()->GetLabel()), "Enter in edit mode");
        EXPECT_FALSE(page->getToolBar()->IsShown());
        EXPECT_FALSE(page->getMapFileText()->IsShown());
        EXPECT_FALSE(page->getBrowseButton()->IsShown());
        // In the mosaic, view k shows map k. With one map shown large this no longer holds: view 0
        // then shows whichever map was chosen.
        for (int k = 0; k < CPanelGrafic::MapCount; ++k) {
            EXPECT_EQ(page->getMap(k)->getMapIndex(), k);
            EXPECT_TRUE(page->getMap(k)->IsShown());
            EXPECT_FALSE(page->getMap(k)->isEditMode());
        }
    }
    // Places the pending element with a click on view 1.
    void clickMap(CPanelGrafic* page)
    {
        // The event goes straight to the view, without moving the real pointer. The point is the
        // same at each call, so a click in delete mode lands where earlier clicks placed their
        // elements.
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.m_x = 100;
        down.m_y = 100;
        page->getMap(0)->GetEventHandler()->ProcessEvent(down);
    }

    std::unique_ptr<ProgramFolder> folder;
    // The toolkit owns the windows: destroying the frame deletes the holder and the pages in it,
    // so these plain pointers are not deleted here.
    wxFrame* window = nullptr;
    wxPanel* holder = nullptr;
    // Made for 16 zones, which is the number of lines the zone choice offers in the tool tests.
    CEstat state{16};
    // Owns the groups and, in the next member, their codes, for pages that hold only plain
    // pointers to them.
    std::vector<std::unique_ptr<CGrup>> groups;
    std::vector<std::unique_ptr<CCodi>> codes;
};

TEST_F(GraphicPageTest, FreshPageShowsTheFourMapsInViewMode)
{
    // Given just a parent, the constructor falls back on its default position and size, checked in
    // the next two lines.
    auto* unplaced = new CPanelGrafic(holder);
    EXPECT_EQ(unplaced->GetSize(), wxSize(350, 30));
    EXPECT_EQ(unplaced->GetPosition(), wxPoint(0, 0));

    CPanelGrafic* page = makePage();
    expectMosaicInViewMode(page);
    const std::vector<std::string> choices = {"Map 1", "Map 2", "Map 3", "Map 4", "Mosaic"};
    // The count is asserted first so that the loop cannot ask for a string past the end of the
    // list.
    ASSERT_EQ(page->getMapChoice()->GetCount(), choices.size());
    for (size_t i = 0; i < choices.size(); ++i) {
        EXPECT_EQ(toStd(page->getMapChoice()->GetString(static_cast<unsigned>(i))), choices[i]);
    }

    // The tools in their order, with their tooltips and status texts.
    const struct {
        wxWindowID id;
        const char* shortHelp;
        const char* longHelp;
    } tools[] = {
        {CPanelGrafic::FireToolId, "Fire", "Smoke detector (fire)"},
        {CPanelGrafic::FloodToolId, "Flood", "Humidity detector (water, floods)"},
        {CPanelGrafic::BeamToolId, "Beam", "Beam"},
        {CPanelGrafic::GasToolId, "Gas", "Gas detector"},
        {CPanelGrafic::InfraredToolId, "Infrared", "Intrusion detector"},
        {CPanelGrafic::ContactToolId, "Contact", "Contact"},
        {wxID_SEPARATOR, "", ""},
        {CPanelGrafic::HornToolId, "horn", "horn"},
        {CPanelGrafic::OutputToolId, "Output", "Normal output or PGM"},
        {CPanelGrafic::RelayToolId, "Relay", "Relay output"},
        {wxID_SEPARATOR, "", ""},
        {CPanelGrafic::DeleteToolId, "Delete", "Delete a component"},
    };
    wxToolBar* toolBar = page->getToolBar();
    // The toolbar's count includes separators, so the table has rows for them too: six sensors, a
    // separator, three outputs, a separator and Delete make 12.
    ASSERT_EQ(toolBar->GetToolsCount(), std::size(tools));
    for (size_t i = 0; i < std::size(tools); ++i) {
        const wxToolBarToolBase* tool = toolBar->GetToolByPos(static_cast<int>(i));
        // For a separator, being at the right position is all that is checked; it has no help text
        // or bitmap to compare.
        if (tools[i].id == wxID_SEPARATOR) {
            EXPECT_TRUE(tool->IsSeparator()) << i;
            continue;
        }
        EXPECT_EQ(tool->GetId(), tools[i].id) << i;
        EXPECT_EQ(toStd(tool->GetShortHelp()), tools[i].shortHelp);
        EXPECT_EQ(toStd(tool->GetLongHelp()), tools[i].longHelp);
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
    }
}

TEST_F(GraphicPageTest, OneMapShownLargeAllowsEditingAndMosaicLeavesIt)
{
    CPanelGrafic* page = makePage();

    chooseMap(page, "Map 3");
    EXPECT_FALSE(page->isMosaic());
    // "Map 3" is index 2 counted from zero, and it appears in view 0, the one view that stays in
    // use while the other three are hidden.
    EXPECT_EQ(page->getMap(0)->getMapIndex(), 2);
    for (int k = 1; k < CPanelGrafic::MapCount; ++k) {
        EXPECT_FALSE(page->getMap(k)->IsShown()) << k;
    }
    EXPECT_TRUE(page->getEditButton()->IsEnabled());
    // Kept as the yardstick for two later checks: another single map must get exactly this size,
    // and each map of the mosaic must be narrower.
    const wxSize large = page->getMap(0)->GetSize();

    chooseMap(page, "Map 1");
    EXPECT_FALSE(page->isMosaic());
    EXPECT_EQ(page->getMap(0)->getMapIndex(), 0);
    EXPECT_EQ(page->getMap(0)->GetSize(), large) << "the layout stays";

    send(page, wxEVT_BUTTON, CPanelGrafic::EditButtonId);
    EXPECT_TRUE(page->isEditMode());
    EXPECT_TRUE(page->getMap(0)->isEditMode());
    EXPECT_EQ(toStd(page->getEditButton()->GetLabel()), "Exit of edit mode");
    EXPECT_TRUE(page->getToolBar()->IsShown());
    EXPECT_TRUE(page->getMapFileText()->IsShown());
    EXPECT_TRUE(page->getBrowseButton()->IsShown());

    // Edit mode is still on here. Choosing the mosaic has to end it without a press of the edit
    // button, since the mosaic offers no editing.
    chooseMap(page, "Mosaic");
    expectMosaicInViewMode(page);
    for (int k = 0; k < CPanelGrafic::MapCount; ++k) {
        EXPECT_LT(page->getMap(k)->GetSize().GetWidth(), large.GetWidth());
    }

    // The edit button toggles back out of edit mode too.
    chooseMap(page, "Map 2");
    send(page, wxEVT_BUTTON, CPanelGrafic::EditButtonId);
    send(page, wxEVT_BUTTON, CPanelGrafic::EditButtonId);
    EXPECT_FALSE(page->isEditMode());
    EXPECT_FALSE(page->getToolBar()->IsShown());
}

TEST_F(GraphicPageTest, NamesComeFromTheAliasGroupsOrDefaultWords)
{
    addSwitches();
    // The two output names end at index 1, so relay r is found at index 2 + r: relay 0 is "Gate".
    // A group that is present but too short gives empty names, while a missing group, as on the
    // next page, gives numbered default words.
    CPanelGrafic* named = makePage(aliasGroup({"Hall", "Kitchen"}), nullptr, aliasGroup({"Siren", "Lamp", "Gate"}));
    EXPECT_EQ(named->getZoneName(0), "Hall");
    EXPECT_EQ(named->getZoneName(1), "Kitchen");
    EXPECT_EQ(named->getZoneName(2), "") << "past a shorter group's codes";
    EXPECT_EQ(named->getOutputName(2), "Gate") << "relay 0 follows the two outputs";

    CPanelGrafic* plain = makePage();
    EXPECT_EQ(plain->getZoneName(0), "Zone 1");
    EXPECT_EQ(plain->getZoneName(31), "Zone 32");
    EXPECT_EQ(plain->getOutputName(3), "Output 4");
    // Index 31 is the last that has a name and index 32 is past the end. The limit does not follow
    // the record, which has 16 zones and still gives "Zone 32" at index 31.
    EXPECT_EQ(plain->getZoneName(32), "");

    // Codes past the 32nd give no name.
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back("Z" + std::to_string(i));
    }
    CPanelGrafic* full = makePage(aliasGroup(many));
    // Counted from zero, Z31 is the 32nd code. The eight after it, Z32 to Z39, must be accepted
    // without disturbing it.
    EXPECT_EQ(full->getZoneName(31), "Z31");
}

// Each case goes the same way: the tool opens a choice, the script picks a line, view 0 waits with
// a pending element, and a click puts it on the map. The new element is then read back from the
// record.
TEST_F(GraphicPageTest, ToolsAskWhichZoneOutputOrRelayAndViewOnePlacesIt)
{
    addSwitches();
    CPanelGrafic* page = makePage(aliasGroup({"Hall", "Stairs", "Hall"}), nullptr,
                                  aliasGroup({"Siren", "Lamp", "Gate", "Door"}));
    chooseMap(page, "Map 2");
    send(page, wxEVT_BUTTON, CPanelGrafic::EditButtonId);
    // A reference to the page's own record, so elements added by later clicks are seen through it.
    const CGrafic& grafic = state.getGrafic();

    struct Case {
        wxWindowID tool;
        std::string caption;
        std::string message;
        std::vector<std::string> offered;
        // Position in the offered list, counted from zero. It must come back as the zone, output
        // or relay number of the placed element.
        int line;
        // What the placed element must hold; -1 stands for an assignment that this kind of element
        // does not have.
        int kind, zone, output, relay;
    };
    // 16 zones: the three named ones, then empty names.
    std::vector<std::string> zones = {"Hall", "Stairs", "Hall"};
    zones.resize(16);
    const Case cases[] = {
        // Two zones of one name, and unnamed zones: the line picked decides.
        {CPanelGrafic::GasToolId, "Assign zone", "What zone do you want to assign to this sensor?", zones, 0,
         MapElementGas, 0, -1, -1},
        {CPanelGrafic::FireToolId, "Assign zone", "What zone do you want to assign to this sensor?", zones, 2,
         MapElementFire, 2, -1, -1},
        {CPanelGrafic::BeamToolId, "Assign zone", "What zone do you want to assign to this sensor?", zones, 5,
         MapElementBeam, 5, -1, -1},
        {CPanelGrafic::HornToolId, "Assign output", "What output do you want to assign to this component?",
         {"Siren", "Lamp"}, 1, MapElementHorn, -1, 1, -1},
        {CPanelGrafic::OutputToolId, "Assign output", "What output do you want to assign to this component?",
         {"Siren", "Lamp"}, 0, MapElementOutput, -1, 0, -1},
        // Relays are offered by the names after the outputs'.
        {CPanelGrafic::RelayToolId, "Assign relay", "What relay do you want to assign to this component?",
         {"Gate", "Door"}, 1, MapElementRelay, -1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + " line " + std::to_string(c.line));
        {
            // The script lives for one dialog, so each case starts with an empty record of dialogs
            // seen. What it saw must be checked inside this block.
            DialogScript script;
            script.any(ChoiceLine::pick(c.line));
            send(page, wxEVT_MENU, c.tool);
            ASSERT_EQ(script.seen().size(), 1u);
            EXPECT_EQ(script.seen()[0].kind, "choice");
            EXPECT_EQ(script.seen()[0].title, c.caption);
            EXPECT_EQ(script.seen()[0].choices, c.offered);
        }
        // The dialog by itself only arms the view; the element is added by the click that follows.
        EXPECT_NE(page->getMap(0)->getPlaceMode(), CPanelMapa::PlaceNone);
        clickMap(page);
        // New elements are added at the end of the list, so the last one is the one just placed.
        const CMapElement* placed = grafic.getElement(grafic.getElementCount() - 1);
        EXPECT_EQ(placed->getType(), c.kind);
        EXPECT_EQ(placed->getZone(), c.zone);
        EXPECT_EQ(placed->getOutput(), c.output);
        EXPECT_EQ(placed->getRelay(), c.relay);
        // "Map 2" is map number 1 counted from zero, although the click went to view 0.
        EXPECT_EQ(placed->getMapNumber(), 1);
    }
    EXPECT_EQ(grafic.getElementCount(), 6);

    // Cancelling leaves nothing pending.
    {
        DialogScript script;
        script.press(wxID_CANCEL);
        send(page, wxEVT_MENU, CPanelGrafic::ContactToolId);
    }
    EXPECT_EQ(page->getMap(0)->getPlaceMode(), CPanelMapa::PlaceNone);

    // "Delete" arms view 1; its next click on an element removes it.
    send(page, wxEVT_MENU, CPanelGrafic::DeleteToolId);
    EXPECT_TRUE(page->getMap(0)->isDeleteMode());
    clickMap(page);
    // All six elements were placed with the same click, and one click in delete mode takes away
    // one of them, leaving five.
    EXPECT_EQ(grafic.getElementCount(), 5);
}

TEST_F(GraphicPageTest, ComponentWithoutZonesOffersAnEmptyChoice)
{
    CEstat noZones(0);
    CPanelGrafic* page = makePage(nullptr, nullptr, nullptr, &noZones);
    chooseMap(page, "Map 1");
    send(page, wxEVT_BUTTON, CPanelGrafic::EditButtonId);
    // OK on an empty list has no selected line, so it must end exactly as Cancel does: nothing
    // pending and nothing added. The dialog is still shown in both cases.
    for (int button : {wxID_CANCEL, wxID_OK}) {
        DialogScript script;
        script.press(button);
        send(page, wxEVT_MENU, CPanelGrafic::FireToolId);
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_TRUE(script.seen()[0].choices.empty());
        EXPECT_EQ(page->getMap(0)->getPlaceMode(), CPanelMapa::PlaceNone) << "nothing was picked";
    }
    EXPECT_EQ(noZones.getGrafic().getElementCount(), 0);
}

TEST_F(GraphicPageTest, BrowseSetsTheImageOfTheMapShownLarge)
{
    CPanelGrafic* page = makePage();
    chooseMap(page, "Map 4");
    send(page, wxEVT_BUTTON, CPanelGrafic::EditButtonId);

    {
        DialogScript script;
        script.press(wxID_CANCEL);
        send(page, wxEVT_BUTTON, CPanelGrafic::BrowseButtonId);
        ASSERT_EQ(script.seen().size(), 1u);
        EXPECT_EQ(script.seen()[0].kind, "file");
        EXPECT_EQ(script.seen()[0].title, "Map");
    }
    // The record counts maps from zero, so "Map 4" is index 3. A cancelled file dialog must leave
    // both the record and the path field empty.
    EXPECT_EQ(state.getGrafic().getMapFile(3), "");
    EXPECT_EQ(toStd(page->getMapFileText()->GetValue()), "");

    const std::string path = MapsFolder + "/plan.gif";
    {
        DialogScript script;
        script.pickFile(path);
        send(page, wxEVT_BUTTON, CPanelGrafic::BrowseButtonId);
    }
    EXPECT_EQ(state.getGrafic().getMapFile(3), path);
    EXPECT_EQ(toStd(page->getMapFileText()->GetValue()), path);
    ASSERT_NE(page->getMap(0)->getMapBitmap(), nullptr);
    EXPECT_TRUE(page->getMap(0)->getMapBitmap()->IsOk());
    // The image belongs to the map shown large and not to the view: view 0 displays it, but index
    // 0 of the record must stay empty.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(state.getGrafic().getMapFile(i), "") << i;
    }

    // Another map shown names its own image, here none.
    chooseMap(page, "Map 1");
    EXPECT_EQ(toStd(page->getMapFileText()->GetValue()), "");
    // A map without a file gives a null bitmap, so the picture of "Map 4" must not linger in the
    // view they share.
    EXPECT_EQ(page->getMap(0)->getMapBitmap(), nullptr);
}

// A map whose image was chosen before (in an earlier session, or before
// the page was left) names that image in the path field once shown large.
TEST_F(GraphicPageTest, AMapShownLargeNamesItsImageInThePathField)
{
    // Set in the record before the page exists, so the path cannot come from a Browse made on this
    // page.
    state.getGrafic().setMapFile(1, MapsFolder + "/plan.gif");
    CPanelGrafic* page = makePage();
    chooseMap(page, "Map 2");
    send(page, wxEVT_BUTTON, CPanelGrafic::EditButtonId);
    ASSERT_TRUE(page->getMapFileText()->IsShown());
    EXPECT_EQ(toStd(page->getMapFileText()->GetValue()), MapsFolder + "/plan.gif");
    // Passing through a map without an image must empty the field, and coming back must fill it
    // again, so the text has to follow the map shown at each change.
    chooseMap(page, "Map 3");
    EXPECT_EQ(toStd(page->getMapFileText()->GetValue()), "");
    chooseMap(page, "Map 2");
    EXPECT_EQ(toStd(page->getMapFileText()->GetValue()), MapsFolder + "/plan.gif");
}

// The path field names the image Browse chose; typing into it changes
// nothing, and the field says so by taking no typing at all.
TEST_F(GraphicPageTest, ThePathFieldTakesNoTyping)
{
    const std::string path = MapsFolder + "/plan.gif";
    state.getGrafic().setMapFile(1, path);
    CPanelGrafic* page = makePage();
    chooseMap(page, "Map 2");
    send(page, wxEVT_BUTTON, CPanelGrafic::EditButtonId);
    wxTextCtrl* field = page->getMapFileText();
    ASSERT_TRUE(field->IsShown());
    field->SetFocus();
    flushEvents();
    // Without this check the test could pass for the wrong reason, with the keys going to some
    // other control and the field unchanged because nothing reached it.
    ASSERT_TRUE(GtkInput::hasKeyboard(field));
    // With the insertion point at the end, Backspace has a character to remove. A field that took
    // typing would turn "plan.gif" into "plan.gix.gif".
    field->SetInsertionPointEnd();
    GtkInput::pressKey(window, GtkInput::KeyBackSpace);
    GtkInput::typeKeys(window, "x.gif");
    flushEvents();
    EXPECT_EQ(toStd(field->GetValue()), path);
    EXPECT_EQ(state.getGrafic().getMapFile(1), path);
}

TEST_F(GraphicPageTest, BrowseTakesAMapUnderAFolderNamedOutsideAscii)
{
    CPanelGrafic* page = makePage();
    chooseMap(page, "Map 2");
    send(page, wxEVT_BUTTON, CPanelGrafic::EditButtonId);
    // On disk the folder name is in UTF-8, where the accented letter takes two bytes. The escape
    // ends by itself before "nols", because n is not a hexadecimal digit.
    std::filesystem::create_directory(folder->file("pl\xc3\xa0nols"));
    std::filesystem::copy_file(MapsFolder + "/plan.gif", folder->file("pl\xc3\xa0nols/plan.gif"));
    // The same folder as the program writes it, with one byte for the accented letter. The record
    // must keep this form, and the image must still load from the folder whose name has two bytes
    // there.
    const std::string path = folder->file("pl\xe0nols/plan.gif");
    DialogScript script;
    script.pickFile(path);
    send(page, wxEVT_BUTTON, CPanelGrafic::BrowseButtonId);
    EXPECT_EQ(state.getGrafic().getMapFile(1), path);
    EXPECT_EQ(toStd(page->getMapFileText()->GetValue()), path);
    ASSERT_NE(page->getMap(0)->getMapBitmap(), nullptr);
    EXPECT_TRUE(page->getMap(0)->getMapBitmap()->IsOk());
}

TEST_F(GraphicPageTest, PageWithoutRecordBuildsNothing)
{
    // Built by hand because makePage would replace a null record with the fixture's state.
    auto* page = new CPanelGrafic(holder, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                  "scrolledWindow");
    page->setNames(nullptr, nullptr, nullptr);
    page->setGestor(nullptr);
    page->setState(nullptr);
    EXPECT_FALSE(page->showValues());
    EXPECT_FALSE(page->readValues());
    EXPECT_TRUE(page->GetChildren().empty());
    // Without a record there are no controls and no views, so callers of getMap must be ready for
    // null.
    EXPECT_EQ(page->getMap(0), nullptr);

    // The same two calls succeed once a record is set, and the page refers to that very record and
    // not to a copy.
    CPanelGrafic* bound = makePage();
    EXPECT_TRUE(bound->showValues());
    EXPECT_TRUE(bound->readValues());
    EXPECT_EQ(bound->getState(), &state);
}

// Pictures of the page for looking at the layout, saved under
// tests/screenshots/ with the other pictures, on a screen of their own.
class GraphicPageScreenshotTest : public GraphicPageTest {};

TEST_F(GraphicPageScreenshotTest, MosaicEditAndSingleMapLayouts)
{
    addSwitches();
    const std::string plan = MapsFolder + "/plan.gif";
    // Two maps share one plan, but the elements below all go to map 0, so view 1 must show the
    // picture and no elements.
    state.getGrafic().setMapFile(0, plan);
    state.getGrafic().setMapFile(1, plan);
    const struct {
        int kind, x, y;
        // The setter that puts the element into the state to be pictured; null leaves it as
        // created. Holding it as a member pointer lets one table cover elements in different
        // states.
        bool (CMapElement::*flag)(bool);
    } placed[] = {
        {MapElementInfrared, 60, 60, &CMapElement::setDetecting}, {MapElementContact, 120, 250, &CMapElement::setAlarm},
        {MapElementFire, 300, 60, &CMapElement::setFailure},     {MapElementFlood, 330, 230, nullptr},
        {MapElementOutput, 250, 120, &CMapElement::setActive},    {MapElementRelay, 160, 120, nullptr},
        {MapElementHorn, 40, 200, nullptr},                       {MapElementBeam, 220, 250, nullptr},
    };
    for (const auto& p : placed) {
        auto element = std::make_unique<CMapElement>();
        element->setType(p.kind);
        element->setPosition(p.x, p.y);
        element->setMapNumber(0);
        element->setZone(0);
        if (p.flag != nullptr) {
            ((*element).*(p.flag))(true);
        }
        // The record takes ownership, so the element is filled in completely before it is moved.
        state.getGrafic().addElement(std::move(element));
    }
    CPanelGrafic* page = makePage();
    page->getMap(0)->rebuildElements();

    // The mosaic: both plans, every element on the first.
    expectMosaicInViewMode(page);
    EXPECT_EQ(page->getMap(0)->getElements().size(), std::size(placed));
    EXPECT_TRUE(page->getMap(1)->getElements().empty());
    for (int k = 0; k < 2; ++k) {
        ASSERT_NE(page->getMap(k)->getMapBitmap(), nullptr) << k;
        EXPECT_TRUE(page->getMap(k)->getMapBitmap()->IsOk()) << k;
    }
    // An empty result from saveScreenshot counts as a failure to write the picture.
    EXPECT_FALSE(saveScreenshot(window, "graphic-page-mosaic.png").empty());

    // The first map large, in edit mode with its tools.
    chooseMap(page, "Map 1");
    send(page, wxEVT_BUTTON, CPanelGrafic::EditButtonId);
    EXPECT_FALSE(page->isMosaic());
    EXPECT_EQ(page->getMap(0)->getMapIndex(), 0);
    EXPECT_EQ(page->getMap(0)->getElements().size(), std::size(placed));
    EXPECT_TRUE(page->getMap(0)->isEditMode());
    EXPECT_TRUE(page->getToolBar()->IsShown());
    EXPECT_FALSE(saveScreenshot(window, "graphic-page-edit.png").empty());

    // The same map large, back in view mode.
    send(page, wxEVT_BUTTON, CPanelGrafic::EditButtonId);
    EXPECT_FALSE(page->isMosaic());
    EXPECT_FALSE(page->getMap(0)->isEditMode());
    EXPECT_FALSE(page->getToolBar()->IsShown());
    EXPECT_FALSE(saveScreenshot(window, "graphic-page-single.png").empty());
}

// Runs the page inside the whole program window from FrameTest instead of on a bare panel, so the
// record and names come from the installation and the page is reached by selecting its item.
class GraphicItemTest : public FrameTest {};

// The "Graphic" item of a component shows its maps with its own live state,
// names and controller.
TEST_F(GraphicItemTest, SelectingTheGraphicItemShowsTheComponentsMaps)
{
    start();
    newInstallation("KX100", "2");
    CModel& main = gestor->installation.getMainComponent();
    // The image is set before the item is selected, so it must be there when the page first opens.
    main.getState().getGrafic().setMapFile(0, MapsFolder + "/plan.gif");
    frame->SetSize(0, 0, 1024, 700);
    select("Graphic");

    CPanelGrafic* page = frame->getPanelEdit()->getGraficPanel();
    ASSERT_NE(page, nullptr);
    // Compares addresses: the page must work on the component's live record, not on a copy of it.
    EXPECT_EQ(page->getState(), &main.getState());
    EXPECT_TRUE(page->isMosaic());
    EXPECT_EQ(page->getZoneName(0), "Front door      ");   // the model's 16-character name of zone 1
    ASSERT_NE(page->getMap(0)->getMapBitmap(), nullptr);
    EXPECT_TRUE(page->getMap(0)->getMapBitmap()->IsOk());
    EXPECT_TRUE(page->showValues());
    EXPECT_FALSE(saveScreenshot(frame, "graphic-item.png").empty());
}

// A map is decoded once per visit of the page, however often it is shown:
// in the mosaic, then large, then in the mosaic again, each map is the
// picture decoded when the page opened (a file changed on disk meanwhile
// shows at the next visit). A plan of 6300 x 6300 pixels held the window
// seconds for each decode.
TEST_F(GraphicItemTest, AMapIsDecodedOncePerVisit)
{
    const std::string plan = folder->file("plan.gif");
    const std::string other = folder->file("other.gif");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // page reads it. The sizes 40 by 30 and 60 by 20 let the test tell the two pictures apart.
    std::ofstream(plan, std::ios::binary) << declared::gif(40, 30);
    std::ofstream(other, std::ios::binary) << declared::gif(60, 20);
    start();
    newInstallation("KX100", "2");
    CGrafic& grafic = gestor->installation.getMainComponent().getState().getGrafic();
    grafic.setMapFile(0, plan);
    grafic.setMapFile(1, other);
    frame->SetSize(0, 0, 1024, 700);
    select("Graphic");
    CPanelGrafic* page = frame->getPanelEdit()->getGraficPanel();
    ASSERT_NE(page, nullptr);
    // Gives the size of the picture in a view, or 0 by 0 when there is none. It captures page by
    // reference, so after page is assigned again below it looks at the new one.
    const auto shown = [&](int view) {
        const wxBitmap* bitmap = page->getMap(view)->getMapBitmap();
        return bitmap != nullptr && bitmap->IsOk() ? bitmap->GetSize() : wxSize();
    };
    EXPECT_EQ(shown(0), wxSize(40, 30));
    EXPECT_EQ(shown(1), wxSize(60, 20));
    // The files now hold pictures of other sizes, so a second decode during this visit would show
    // up as 50 by 50 or 70 by 70.
    std::ofstream(plan, std::ios::binary | std::ios::trunc) << declared::gif(50, 50);
    std::ofstream(other, std::ios::binary | std::ios::trunc) << declared::gif(70, 70);

    chooseMap(page, "Map 1");
    EXPECT_EQ(shown(0), wxSize(40, 30));
    chooseMap(page, "Map 2");
    // View 0 now shows the second map, still at its size from before the files were changed.
    EXPECT_EQ(shown(0), wxSize(60, 20));
    chooseMap(page, "Mosaic");
    EXPECT_EQ(shown(0), wxSize(40, 30));
    EXPECT_EQ(shown(1), wxSize(60, 20));

    // Going to another item ends the visit, and coming back must read the files anew. The page
    // pointer is fetched again instead of being carried over.
    select("System");
    select("Graphic");
    page = frame->getPanelEdit()->getGraficPanel();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(shown(0), wxSize(50, 50));
    EXPECT_EQ(shown(1), wxSize(70, 70));
}

// Two maps as installers met them on the Graphic page, visited again and
// again: a GIF of 2000 x 2000 pixels in some 2 KB whose codes end long
// before its last pixel (the toolkit's decoder showed memory it never
// filled, and ended the program once that memory held other data), and an
// animated plan of 90 frames of 800 x 600, which showed no picture though
// only its first frame is drawn. The first shows no image, the second its
// first frame, at every visit, the page drawn each time.
TEST_F(GraphicItemTest, AMapWhoseCodesEndEarlyShowsNoImageAndAnAnimatedOneItsFirstFrame)
{
    using namespace declared;
    const std::string colours("\x10\x80\x30\xFF\xFF\xFF\xC0\x20\x20\x20\x20\xC0", 12);
    std::string frames;
    for (int i = 0; i < 90; ++i)
        frames += gifImage(0, 0, 800, 600, uniformData(800 * 600));
    const std::string hostile = folder->file("hostile.gif");
    const std::string animated = folder->file("animated.gif");
    std::ofstream(hostile, std::ios::binary) << shortCodesGif();
    std::ofstream(animated, std::ios::binary) << gifFile(800, 600, colours, frames);
    // Makes sure the generated file really is the tiny one this case is about, far smaller than
    // its 2000 x 2000 pixels would suggest.
    ASSERT_EQ(std::filesystem::file_size(hostile), 2'100u);

    // Created before the program starts and kept to the end of the test, so it covers the decoding
    // and drawing of all four visits.
    PerturbedHeap perturbed;
    start();
    newInstallation("KX100", "2");
    CModel& main = gestor->installation.getMainComponent();
    main.getState().getGrafic().setMapFile(0, hostile);
    main.getState().getGrafic().setMapFile(1, animated);
    frame->SetSize(0, 0, 1024, 700);
    for (int visit = 0; visit < 4; ++visit) {
        SCOPED_TRACE(visit);
        select("Graphic");
        CPanelGrafic* page = frame->getPanelEdit()->getGraficPanel();
        ASSERT_NE(page, nullptr);
        // Both a null bitmap and one that is not valid count as showing no image.
        EXPECT_FALSE(page->getMap(0)->getMapBitmap() != nullptr && page->getMap(0)->getMapBitmap()->IsOk());
        const wxBitmap* plan = page->getMap(1)->getMapBitmap();
        ASSERT_TRUE(plan != nullptr && plan->IsOk());
        EXPECT_EQ(plan->GetSize(), wxSize(800, 600));
        // A bitmap's pixels cannot be read directly here, so it is converted to an image first.
        // The point sampled is the centre of the 800 by 600 frame and must have the colour that
        // opens the colour table.
        const wxImage shown = plan->ConvertToImage();
        EXPECT_EQ(wxColour(shown.GetRed(400, 300), shown.GetGreen(400, 300), shown.GetBlue(400, 300)),
                  wxColour(0x10, 0x80, 0x30));
        // Refresh only marks the page for painting and Update paints it right away, so the drawing
        // happens before the page is left for "System".
        page->Refresh();
        page->Update();
        flushEvents();
        select("System");
    }
}

} // namespace
