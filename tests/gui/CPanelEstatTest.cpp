// The state page: what it shows of a component's live state (names, zone
// states and their look, areas, outputs and relays, warnings, coverage, the
// clock-only layout) and what its buttons send to the simulated panel.

#include "tests/gui/CoverBars.h"
#include "tests/gui/ConnectedFrameTest.h"
#include "tests/gui/GuiHarness.h"

#include "app/MyFrame.h"
#include "controller/CGestor.h"
#include "panels/programming/CPanelEdit.h"

#include "panels/toolkit/Text1252.h"
#include "model/CCodi.h"
#include "model/CEstat.h"
#include "model/CGrup.h"
#include "model/CMesura.h"
#include "model/CModel.h"
#include "panels/monitoring/CPanelEstat.h"

#include <gtest/gtest.h>

#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The subgroup of the model's "Alias" group with this description.
CGrup* aliasGroup(CModel& model, const std::string& descr)
{
    // Searches two levels only: the top groups described as "Alias", then their direct subgroups.
    // The first match wins. A null result means that the model has no such group, so tests that
    // read names from the result assert it first.
    CGrup& root = model.getRootGroup();
    for (int g = 0; g < root.getSubgroupCount(); ++g) {
        CGrup* top = root.getSubgroup(g);
        if (top == nullptr || top->getDescr() != "Alias")
            continue;
        for (int s = 0; s < top->getSubgroupCount(); ++s)
            if (top->getSubgroup(s) && top->getSubgroup(s)->getDescr() == descr)
                return top->getSubgroup(s);
    }
    return nullptr;
}

// The main window does this at start-up.
void initImageHandlers()
{
    // Image handlers are registered for the whole process, and several tests run in one process.
    // The PNG handler stands for the whole set here: once it is found, nothing is registered
    // again.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxInitAllImageHandlers();
}

// Returns the whole list at once, so one comparison checks the number of rows, their order and
// their texts.
std::vector<std::string> rows(const wxCheckListBox* list)
{
    std::vector<std::string> texts;
    for (unsigned int i = 0; i < list->GetCount(); ++i)
        texts.push_back(toStd(list->GetString(i)));
    return texts;
}

std::string cell(const wxListCtrl* list, int row, int column)
{
    return toStd(list->GetItemText(row, column));
}

// Status block of the panel's state reply: detection 1-8, alarm 1-8,
// detection 9-16, alarm 9-16, bypass 1-8, bypass 9-16, areas, warnings,
// failure 1-8, failure 9-16.
struct Status {
    // Starts as the block of a quiet panel: no zone bits, no armed areas, no warnings. The zone
    // setters add single bits and return the object, so several can be chained on one block.
    unsigned char bytes[CEstat::StatusBlockSize] = {};
    // Zones count from 0, and each kind of zone bit is split over two bytes that are not always
    // neighbours. Detecting zone 9 goes to byte 2, while detecting zone 1 goes to byte 0.
    Status& detecting(int zone) { return set(zone < 8 ? 0 : 2, zone); }
    Status& alarm(int zone) { return set(zone < 8 ? 1 : 3, zone); }
    Status& bypassed(int zone) { return set(zone < 8 ? 4 : 5, zone); }
    Status& failure(int zone) { return set(zone < 8 ? 8 : 9, zone); }
    // Replaces the whole byte, where the zone setters add to theirs. Calling warnings(0x04) after
    // warnings(0x85) therefore leaves only bit 2 set.
    Status& areas(unsigned char mask) { bytes[6] = mask; return *this; }
    Status& warnings(unsigned char mask) { bytes[7] = mask; return *this; }
    Status& set(int byte, int zone)
    {
        // The bit is the zone's place within its group of eight: zone 9 gives 9 % 8 = 1 and mask
        // 0x02, zone 15 gives mask 0x80.
        bytes[byte] |= static_cast<unsigned char>(1 << (zone % 8));
        return *this;
    }
};

// Tests the page without a controller: the state record is filled by hand from bytes and the page
// only has to show it. The fixture owns the models, groups and codes that the pages point to, so
// they must outlive the window.
class EstatPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before any page is built, because a page loads its icons from this folder.
        // TearDown() removes it last, after the window is gone.
        folder = std::make_unique<ProgramFolder>();
        initImageHandlers();
        window = new wxFrame(nullptr, wxID_ANY, "state");
    }
    void TearDown() override
    {
        window->Destroy();
        flushEvents();
        folder.reset();
    }

    CModel& load(const std::string& file)
    {
        // Each model is kept on the heap, so the state reference taken from one stays valid when a
        // test loads a second. A failed load is reported but does not end the test, because a
        // function that returns a value cannot use ASSERT.
        models.push_back(std::make_unique<CModel>());
        EXPECT_TRUE(models.back()->loadFile(std::string(KESTRIN_DATA) + "/models/" + file)) << file;
        return *models.back();
    }

    CPanelEstat* makePage(CEstat* state, CGrup* zones = nullptr, CGrup* areas = nullptr, CGrup* outputs = nullptr)
    {
        auto* page = new CPanelEstat(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                     "scrolledWindow");
        // Names go in before the record, because setState() builds and fills the lists: the first
        // texts then already carry the alias names. The frame is the page's parent and deletes it,
        // so callers never do.
        page->setNames(zones, areas, outputs);
        page->setState(state);
        return page;
    }

    // A group of alias codes holding these names.
    CGrup* namesGroup(const std::vector<std::string>& names)
    {
        groups.push_back(std::make_unique<CGrup>());
        for (const std::string& name : names) {
            codes.push_back(std::make_unique<CCodi>());
            codes.back()->setValue(name);
            groups.back()->addCode(codes.back().get());
        }
        return groups.back().get();
    }

    static void setCoverage(CEstat& state, int level)
    {
        // The level is read from the last of the three bytes. The received flag is set separately,
        // because until then the page shows neither bars nor text, which differs from a received
        // level of 0 ("Cover: 0%").
        const unsigned char bytes[3] = {0, 0, static_cast<unsigned char>(level)};
        ASSERT_TRUE(state.getCoverageCode().setValueFromBytes(bytes));
        state.setCoverageReceived(true);
    }

    std::unique_ptr<ProgramFolder> folder;
    wxFrame* window = nullptr;
    std::vector<std::unique_ptr<CModel>> models;
    std::vector<std::unique_ptr<CGrup>> groups;
    std::vector<std::unique_ptr<CCodi>> codes;
};

TEST_F(EstatPageTest, PlacesItselfByTheWindowRule)
{
    // Position and size fall back independently. The second case gives only a position and keeps
    // it, while the size becomes the default 350 x 30.
    struct Case {
        wxPoint pos;
        wxSize size;
        wxPoint placed;
        wxSize sized;
    } cases[] = {
        {wxDefaultPosition, wxDefaultSize, wxPoint(0, 0), wxSize(350, 30)},
        {wxPoint(10, 20), wxDefaultSize, wxPoint(10, 20), wxSize(350, 30)},
        {wxPoint(10, 20), wxSize(500, 400), wxPoint(10, 20), wxSize(500, 400)},
    };
    for (const Case& c : cases) {
        auto* page = new CPanelEstat(window, wxID_ANY, c.pos, c.size);
        EXPECT_EQ(page->GetPosition(), c.placed);
        EXPECT_EQ(page->GetSize(), c.sized);
    }
}

TEST_F(EstatPageTest, WithoutRecordBuildsNothingAndReportsIt)
{
    CPanelEstat* page = makePage(nullptr);
    EXPECT_TRUE(page->GetChildren().empty());
    // Both passes report failure when there is no record, so a caller can tell an unbound page
    // from one that was redrawn.
    EXPECT_FALSE(page->showValues());
    EXPECT_FALSE(page->readValues());

    CEstat& state = load("KX100-2.xml").getState();
    CPanelEstat* bound = makePage(&state);
    EXPECT_TRUE(bound->showValues());
    EXPECT_TRUE(bound->readValues());
    EXPECT_EQ(bound->getState(), &state);
}

TEST_F(EstatPageTest, ZoneRowsTellTheirStateInTextAndColour)
{
    CModel& model = load("KX100-2.xml");
    CEstat& state = model.getState();
    Status status;
    // Zones 0, 1 and 3 carry two bits each to fix which one the text names: bypass wins over
    // alarm, alarm over failure, and failure over detecting. Zones 2 and 9 carry one bit each, and
    // the latter also covers the second byte of its kind.
    status.bypassed(0).alarm(0);
    status.alarm(1).failure(1);
    status.failure(2);
    status.failure(3).detecting(3);
    status.detecting(9);
    ASSERT_TRUE(state.setStatusBytes(status.bytes, sizeof status.bytes));
    CGrup* names = aliasGroup(model, "Zones");
    ASSERT_NE(names, nullptr);
    CPanelEstat* page = makePage(&state, names);

    wxListCtrl* zones = page->getZoneList();
    ASSERT_NE(zones, nullptr);
    ASSERT_EQ(zones->GetColumnCount(), 2);
    wxListItem header;
    // GetColumn() fills only the fields named in the mask, so without this the header text would
    // come back empty.
    header.SetMask(wxLIST_MASK_TEXT);
    zones->GetColumn(0, header);
    EXPECT_EQ(toStd(header.GetText()), "Zone");
    zones->GetColumn(1, header);
    EXPECT_EQ(toStd(header.GetText()), "State");
    ASSERT_EQ(zones->GetItemCount(), 16);

    // A quiet zone has no look of its own: the list's colours show.
    const wxColour plain = wxNullColour;
    struct Case {
        int row;
        const char* state;
        wxColour colour;
        bool bold;
    } cases[] = {
        {0, "Bypassed", wxColour(238, 238, 238), false},
        {1, "Alarm", wxColour(255, 170, 170), true},
        {2, "Failure", wxColour(204, 204, 255), false},
        // The text tests failure first, the colour detecting first.
        {3, "Failure", wxColour(255, 221, 170), false},
        {4, "ok", plain, false},
        {9, "Detecting", wxColour(255, 221, 170), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The name is the alias code's value text as it stands.
        EXPECT_EQ(cell(zones, c.row, 0), names->getCode(c.row)->getValue());
        EXPECT_EQ(cell(zones, c.row, 1), c.state);
        // The item data holds the zone index, which ties a row to its zone apart from the
        // displayed text.
        EXPECT_EQ(zones->GetItemData(c.row), static_cast<wxUIntPtr>(c.row));
        EXPECT_EQ(zones->GetItemBackgroundColour(c.row), c.colour);
        const wxFont font = zones->GetItemFont(c.row);
        // A row without a look of its own may return an invalid font, and asking that for its
        // weight is an error. IsOk() is therefore tested first, and such a row counts as not bold.
        EXPECT_EQ(font.IsOk() && font.GetWeight() == wxFONTWEIGHT_BOLD, c.bold);
    }
}

TEST_F(EstatPageTest, ZoneColumnsHoldTheirWholeTexts)
{
    CEstat& state = load("KX100-2.xml").getState();
    const std::string longName = "Back door of the garden shed, left";
    CPanelEstat* page = makePage(&state, namesGroup({longName, "A"}));
    wxListCtrl* zones = page->getZoneList();
    // The text is measured with the list's own font, and the bound is a minimum because a column
    // also needs some padding around its text.
    EXPECT_GE(zones->GetColumnWidth(0), zones->GetTextExtent(toWx(longName)).x);
    // Short texts keep the room of their header.
    EXPECT_GE(zones->GetColumnWidth(1), zones->GetTextExtent("State").x);

    // The columns are rebuilt at each redraw, and widen again.
    ASSERT_TRUE(page->showValues());
    EXPECT_GE(zones->GetColumnWidth(0), zones->GetTextExtent(toWx(longName)).x);
}

TEST_F(EstatPageTest, AreasOutputsAndRelaysReadNameAndState)
{
    CModel& model = load("KX100-2.xml");
    CEstat& state = model.getState();
    Status status;
    // 0x05 is binary 101, so areas 1 and 3 are armed and areas 2 and 4 are not.
    status.areas(0x05);
    ASSERT_TRUE(state.setStatusBytes(status.bytes, sizeof status.bytes));
    // The rows expected below rest on these counts: with four outputs, relay 0 is row 4 and is
    // named "Output 5", and the list has six rows.
    ASSERT_EQ(state.getOutputCount(), 4);
    ASSERT_EQ(state.getRelayCount(), 2);
    // The raw value is what the panel sent, and compute() turns it into the state on show. Outputs
    // 1 and 4 and the second relay get neither call, which is why their rows end after the colon.
    state.getOutput(1)->setRaw(1);
    state.getOutput(1)->compute();
    state.getOutput(2)->setRaw(0);
    state.getOutput(2)->compute();
    state.getRelay(0)->setRaw(1);
    state.getRelay(0)->compute();

    // Without alias groups relays follow the outputs in the one name table.
    // Points the panel did not report show no state.
    CPanelEstat* page = makePage(&state);
    EXPECT_EQ(rows(page->getAreaList()), (std::vector<std::string>{"Area 1: Armed", "Area 2: Disarmed",
                                                                    "Area 3: Armed", "Area 4: Disarmed"}));
    EXPECT_EQ(rows(page->getOutputList()),
              (std::vector<std::string>{"Output 1:", "Output 2: Enabled", "Output 3: Disabled", "Output 4:",
                                        "Output 5: Enabled", "Output 6:"}));

    // The armed-areas byte holds eight areas: a ninth always reads disarmed.
    ASSERT_TRUE(state.setAreaCount(9));
    status.areas(0xFF);
    ASSERT_TRUE(state.setStatusBytes(status.bytes, sizeof status.bytes));
    CGrup* areaNames = aliasGroup(model, "Areas");
    CGrup* outputNames = aliasGroup(model, "Outputs");
    ASSERT_TRUE(areaNames && outputNames);
    ASSERT_EQ(areaNames->getCodeCount(), 4);
    CPanelEstat* named = makePage(&state, nullptr, areaNames, outputNames);
    const std::vector<std::string> areas = rows(named->getAreaList());
    ASSERT_EQ(areas.size(), 9u);
    EXPECT_EQ(areas[0], areaNames->getCode(0)->getValue() + ": Armed");
    // Past the four names of the group the name is empty.
    EXPECT_EQ(areas[7], ": Armed");
    EXPECT_EQ(areas[8], ": Disarmed");
    // The second status block carries zones, areas and warnings but no outputs, so output 3 still
    // reads as it was set above.
    EXPECT_EQ(rows(named->getOutputList())[2], outputNames->getCode(2)->getValue() + ": Disabled");
}

TEST_F(EstatPageTest, AliasNamesFollowTheGroupAndKeepWhatAShorterGroupDoesNotReach)
{
    CEstat& state = load("KX100-2.xml").getState();
    // Five names for sixteen zones. On a page that started with this group, the names after the
    // fifth are empty; the page below started without groups and has default names to fall back
    // on.
    CPanelEstat* page = makePage(&state, namesGroup({"A", "B", "C", "D", "E"}));
    EXPECT_EQ(cell(page->getZoneList(), 4, 0), "E");
    EXPECT_EQ(cell(page->getZoneList(), 5, 0), "");
    EXPECT_EQ(cell(page->getZoneList(), 5, 1), "") << "no state before the panel sent one";
    EXPECT_EQ(page->getZoneName(31), "");

    // Defaults first, then a shorter group: the names past it stay.
    CPanelEstat* renamed = makePage(&state);
    renamed->setNames(namesGroup({"Door"}), nullptr, nullptr);
    EXPECT_EQ(renamed->getZoneName(0), "Door");
    EXPECT_EQ(renamed->getZoneName(1), "Zone 2");
    EXPECT_EQ(renamed->getZoneName(31), "Zone 32");

    // A group longer than the table names 32; past the table a row has no
    // name.
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.push_back("n" + std::to_string(i));
    renamed->setNames(nullptr, nullptr, namesGroup(many));
    // The table has 32 places, 0 to 31. Of the forty names, n31 is the last one kept and n32 to
    // n39 are dropped.
    EXPECT_EQ(renamed->getOutputName(31), "n31");
    EXPECT_EQ(renamed->getOutputName(32), "");
}

TEST_F(EstatPageTest, WarningsShowOnlyWhileTheirBitIsSet)
{
    CEstat& state = load("KX100-2.xml").getState();
    Status status;
    // 0x85 is binary 1000 0101: bits 0, 2 and 7, which are the fire pre-alarm, the missing power
    // supply and the alarm memory.
    status.warnings(0x85);
    ASSERT_TRUE(state.setStatusBytes(status.bytes, sizeof status.bytes));
    CPanelEstat* page = makePage(&state);

    // Indexed by the bit number in the warnings byte, so the order of these texts is part of what
    // is tested.
    const char* texts[CPanelEstat::WarningCount] = {"Fire pre-alarm", "Date/Time not set", "No power supply",
                                                    "Low battery",    "Failures",          "In route in",
                                                    "In route out",   "Alarm memory"};
    for (int bit = 0; bit < CPanelEstat::WarningCount; ++bit) {
        SCOPED_TRACE(bit);
        const bool set = (0x85 >> bit) & 1;
        // The label is checked for hidden warnings too: the page keeps a control for each bit and
        // only shows or hides it.
        EXPECT_EQ(toStd(page->getWarningText(bit)->GetLabel()), texts[bit]);
        EXPECT_EQ(page->getWarningText(bit)->IsShown(), set);
        EXPECT_EQ(page->getWarningIcon(bit)->IsShown(), set);
        EXPECT_TRUE(page->getWarningIcon(bit)->GetBitmap().IsOk()) << "icon file missing";
    }

    status.warnings(0x04);
    ASSERT_TRUE(state.setStatusBytes(status.bytes, sizeof status.bytes));
    // A new status block in the record does not touch the page by itself. This redraw is what
    // hides bits 0 and 7 and leaves bit 2 on show.
    ASSERT_TRUE(page->showValues());
    for (int bit = 0; bit < CPanelEstat::WarningCount; ++bit) {
        EXPECT_EQ(page->getWarningText(bit)->IsShown(), bit == 2) << bit;
        EXPECT_EQ(page->getWarningIcon(bit)->IsShown(), bit == 2) << bit;
    }
}

TEST_F(EstatPageTest, CoverageBarsFollowTheLevelInSteps)
{
    CEstat& state = load("KX100-2.xml").getState();
    ASSERT_TRUE(state.hasCoverage());
    CPanelEstat* page = makePage(&state);
    // Nothing before the panel sent a level.
    EXPECT_EQ(shownCoverBars(page), 0);
    EXPECT_EQ(toStd(page->getCoverText()->GetLabel()), "");
    // Each full 20 percent lights one bar: 57 / 20 gives 2 and 79 / 20 gives 3. At 100 the
    // division would give 5, but four is the most shown. From 101 up the value is no valid level,
    // and both bars and text stay empty.
    const struct {
        int level;
        int bars;
        std::string text;
    } cases[] = {{0, 0, "Cover: 0%"},   {19, 0, "Cover: 19%"}, {20, 1, "Cover: 20%"},   {57, 2, "Cover: 57%"},
                 {79, 3, "Cover: 79%"}, {80, 4, "Cover: 80%"}, {100, 4, "Cover: 100%"}, {101, 0, ""},
                 {255, 0, ""}};
    for (const auto& c : cases) {
        // The same page is redrawn for each level. The last cases come after one with four bars,
        // so they also prove that bars already lit are taken away again.
        setCoverage(state, c.level);
        ASSERT_TRUE(page->showValues());
        EXPECT_EQ(shownCoverBars(page), c.bars) << c.level;
        EXPECT_EQ(toStd(page->getCoverText()->GetLabel()), c.text);
    }

    // A model without coverage shows neither bars nor text.
    CEstat& plain = load("KX100-1.xml").getState();
    ASSERT_FALSE(plain.hasCoverage());
    CPanelEstat* without = makePage(&plain);
    EXPECT_EQ(shownCoverBars(without), 0);
    EXPECT_EQ(toStd(without->getCoverText()->GetLabel()), "");
}

TEST_F(EstatPageTest, ClockTextsShowThePanelClock)
{
    CEstat& state = load("KX100-2.xml").getState();
    // A memory-read reply: the clock sits in bytes 3 to 8.
    const unsigned char reply[CEstat::ClockReplySize] = {0, 0, 0, 7, 5, 9, 15, 3, 24};
    // The six values are plain numbers in the order hour, minute, second, day, month, year. Each
    // is padded to two digits: 7, 5, 9 reads "07:05:09" and 15, 3, 24 reads "15/03/24".
    ASSERT_TRUE(state.setDateTime(reply, sizeof reply));
    CPanelEstat* page = makePage(&state);
    EXPECT_EQ(toStd(page->getTimeText()->GetLabel()), "07:05:09");
    EXPECT_EQ(toStd(page->getDateText()->GetLabel()), "15/03/24");
}

TEST_F(EstatPageTest, ComponentWithoutGeneralViewShowsOnlyTheClockRow)
{
    CEstat& state = load("KXE8-1.xml").getState();
    ASSERT_FALSE(state.hasGeneral());
    // Whatever the other capability flags say.
    state.setPhoneTest(true);
    state.setCoverage(true);
    CPanelEstat* page = makePage(&state);

    EXPECT_NE(page->FindWindow(ID_STATE_SYNCHRONIZE), nullptr);
    EXPECT_NE(page->FindWindow(ID_STATE_CHANGE), nullptr);
    for (wxWindowID id : {ID_STATE_ZONES_BYPASS, ID_STATE_ZONES_ENABLE, ID_STATE_AREAS_ARM, ID_STATE_AREAS_DISARM,
                          ID_STATE_OUTPUTS_ENABLE, ID_STATE_OUTPUTS_DISABLE, ID_STATE_PHONE_TEST})
        EXPECT_EQ(page->FindWindow(id), nullptr) << id;
    // The accessors return null for controls that this layout does not build, so code that uses
    // them must test for null when the record has no general view.
    EXPECT_EQ(page->getZoneList(), nullptr);
    EXPECT_EQ(page->getAreaList(), nullptr);
    EXPECT_EQ(page->getCoverBar(0), nullptr);
    int icons = 0;
    for (wxWindow* child : page->GetChildren())
        icons += dynamic_cast<wxStaticBitmap*>(child) ? 1 : 0;
    EXPECT_EQ(icons, 2) << "the clock and date icons";
    // The six are the two buttons, the two icons and the texts for time and date. An extra control
    // left over from the full layout would raise the count.
    EXPECT_EQ(page->GetChildren().size(), 6u);
    // No clock before the panel sent it.
    EXPECT_EQ(toStd(page->getTimeText()->GetLabel()), "");
    EXPECT_EQ(toStd(page->getDateText()->GetLabel()), "");
    EXPECT_TRUE(page->showValues());
}

TEST_F(EstatPageTest, MissingIconsOnlyLeaveTheirBitmapsEmpty)
{
    CEstat& state = load("KX100-2.xml").getState();
    // Must happen before the page is built, since that is when the icons are loaded.
    std::filesystem::remove(folder->file("icons"));
    // The counter is compared before and after rather than with zero. The events are flushed
    // before the second reading, so that an assertion raised only while they are handled counts as
    // well.
    const int before = assertionCount();
    CPanelEstat* page = makePage(&state);
    flushEvents();
    EXPECT_EQ(assertionCount(), before);
    EXPECT_FALSE(page->getWarningIcon(0)->GetBitmap().IsOk());
    EXPECT_NE(page->FindWindow(ID_STATE_ZONES_BYPASS), nullptr);
    EXPECT_EQ(page->getZoneList()->GetItemCount(), 16);
}

// The page in a window of its own, as a panel with some of everything
// reports it: each warning set, the coverage and the ticked areas shown
// whole inside the window, the others hidden. The picture is saved under
// tests/screenshots/ for looking at the layout.
TEST_F(EstatPageTest, ReportedStateShowsWholeInsideTheWindow)
{
    CModel& model = load("KX100-2.xml");
    CEstat& state = model.getState();
    Status status;
    // 0x91 is binary 1001 0001: bits 0, 4 and 7, the three warnings listed below. Areas 0x03 arms
    // the first two, so the third serves as the disarmed case.
    status.bypassed(0).alarm(1).failure(2).detecting(3).areas(0x03).warnings(0x91);
    ASSERT_TRUE(state.setStatusBytes(status.bytes, sizeof status.bytes));
    setCoverage(state, 65);
    CPanelEstat* page = makePage(&state, aliasGroup(model, "Zones"), aliasGroup(model, "Areas"),
                                 aliasGroup(model, "Outputs"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(page, 1, wxEXPAND | wxALL, 5);
    window->SetSizer(sizer);
    window->SetSize(0, 0, 900, 640);
    window->Show();
    EXPECT_FALSE(saveScreenshot(window, "state-page.png").empty());

    const wxRect client(window->GetClientSize());
    // Goes through screen coordinates because a control's own position is relative to its parent,
    // the page, while the rectangle belongs to the frame's client area.
    auto wholeInside = [&](const wxWindow* control) {
        return client.Contains(wxRect(window->ScreenToClient(control->GetScreenPosition()), control->GetSize()));
    };
    const char* const shownWarnings[] = {"Fire pre-alarm", "Failures", "Alarm memory"};
    std::vector<std::string> shown;
    for (int bit = 0; bit < CPanelEstat::WarningCount; ++bit) {
        wxStaticText* text = page->getWarningText(bit);
        EXPECT_EQ(page->getWarningIcon(bit)->IsShown(), text->IsShown()) << bit;
        if (text->IsShown()) {
            shown.push_back(toStd(text->GetLabel()));
            EXPECT_TRUE(wholeInside(text)) << bit;
            EXPECT_TRUE(wholeInside(page->getWarningIcon(bit))) << bit;
        }
    }
    EXPECT_EQ(shown, std::vector<std::string>(std::begin(shownWarnings), std::end(shownWarnings)));
    EXPECT_EQ(toStd(page->getCoverText()->GetLabel()), "Cover: 65%");
    EXPECT_TRUE(wholeInside(page->getCoverText()));
    EXPECT_EQ(shownCoverBars(page), 3);
    EXPECT_EQ(cell(page->getZoneList(), 0, 1), "Bypassed");
    EXPECT_TRUE(wholeInside(page->getZoneList()));
    const std::vector<std::string> areas = rows(page->getAreaList());
    ASSERT_GE(areas.size(), 3u);
    EXPECT_NE(areas[0].find(": Armed"), std::string::npos);
    EXPECT_NE(areas[1].find(": Armed"), std::string::npos);
    EXPECT_NE(areas[2].find(": Disarmed"), std::string::npos);
    for (wxWindowID button : {ID_STATE_ZONES_BYPASS, ID_STATE_AREAS_ARM, ID_STATE_OUTPUTS_DISABLE}) {
        EXPECT_TRUE(wholeInside(page->FindWindow(button))) << button;
    }
}

TEST_F(EstatPageTest, PhoneTestButtonOnlyWhenTheModelHasIt)
{
    CEstat& state = load("KX100-2.xml").getState();
    ASSERT_TRUE(state.hasPhoneTest());
    EXPECT_NE(makePage(&state)->FindWindow(ID_STATE_PHONE_TEST), nullptr);
    // The flag is read while a page is built, so it takes a new page to see the change. The first
    // page still has its button, and the search looks only inside the page just made.
    state.setPhoneTest(false);
    EXPECT_EQ(makePage(&state)->FindWindow(ID_STATE_PHONE_TEST), nullptr);
}

TEST_F(EstatPageTest, NoZonesLeavesTheHeadersAlone)
{
    CEstat& state = load("KX100-2.xml").getState();
    ASSERT_TRUE(state.setZoneCount(0));
    CPanelEstat* page = makePage(&state);
    EXPECT_EQ(page->getZoneList()->GetColumnCount(), 2);
    EXPECT_EQ(page->getZoneList()->GetItemCount(), 0);
    // Redraws rebuild the columns rather than add to them.
    ASSERT_TRUE(page->showValues());
    EXPECT_EQ(page->getZoneList()->GetColumnCount(), 2);
}

} // namespace

#ifdef KESTRIN_HAVE_PANELSIM

#include "tests/controller/LiveFixture.h"

#include <wx/textdlg.h>

#include <filesystem>
#include <iterator>
#include <functional>

namespace {

// The page of the main component bound to a controller connected to the
// simulated panel in virtual time; the controller's dialogs are recorded.
class EstatCommandTest : public LiveFixture {
protected:
    void SetUp() override
    {
        LiveFixture::SetUp();
        // The pages of this fixture load their icons from the program folder, so the link must
        // exist before makePage() runs.
        std::filesystem::create_directory_symlink(std::filesystem::path(KESTRIN_DATA) / "icons",
                                                  std::filesystem::path(folder) / "icons");
        initImageHandlers();
        window = new wxFrame(nullptr, wxID_ANY, "state");
        // Four outputs and two relays, all switched on. Rows 0 to 3 of the page's output list are
        // therefore the outputs, rows 4 and 5 the relays.
        panel.setOutputs({1, 1, 1, 1});
        panel.setRelays({1, 1});
    }
    void TearDown() override
    {
        // The page holds a pointer to the controller, so the window goes before the base fixture
        // takes the controller down.
        window->Destroy();
        flushEvents();
        LiveFixture::TearDown();
    }

    // The page as the editing page builds it: names, record, then the
    // controller.
    void makePage()
    {
        page = new CPanelEstat(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "scrolledWindow");
        const CGestor::AliasGroups names = gestor->aliasGroupsOf(&gestor->installation.getMainComponent());
        page->setNames(names.zones, names.areas, names.outputs);
        page->setState(&state());
        page->setGestor(gestor.get());
    }
    // Connects, has the panel report this status block and shows it.
    void showPanelState(const Status& status)
    {
        // Set before the reads below, which fetch it into the record. makePage() comes after them,
        // so the page is built on a record that is already filled.
        panel.setStatusBlock(Bytes(status.bytes, status.bytes + CEstat::StatusBlockSize));
        if (!gestor->isConnected())
            connectBy(ConnectionType::TCPIP);
        ASSERT_TRUE(gestor->readState(false)) << gestor->getLastError();
        ASSERT_TRUE(gestor->receiveOutputStates()) << gestor->getLastError();
        ASSERT_TRUE(gestor->receiveRelayStates()) << gestor->getLastError();
        makePage();
        // Drops the traffic and dialogs of connecting and reading, so that what a test counts
        // afterwards comes from its own clicks.
        panel.clearReceived();
        progress.dialogs.clear();
    }
    // A click on the page's button.
    void click(wxWindowID id)
    {
        wxWindow* button = page->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        // The event is processed at once rather than queued. When click() returns, the handler has
        // run to its end, including the dialogs it opened and the redraw.
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    void selectZones(std::initializer_list<int> rows)
    {
        for (int row : rows)
            page->getZoneList()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    void tick(wxCheckListBox* list, std::initializer_list<int> rows)
    {
        for (int row : rows)
            list->Check(static_cast<unsigned int>(row));
    }
    // Remote commands other than state requests: code and the parameters
    // that mean something to it.
    std::vector<Bytes> commandsSent(size_t bytes) const
    {
        std::vector<Bytes> sent;
        // Byte 4 of a frame is the remote code and its parameters follow. The argument counts the
        // code too: with 3, bytes 4 to 6 are taken. State requests are left out so that the
        // read-back after a command does not mix with the commands.
        for (const Bytes& frame : frames(CommandCode::RemoteCommand))
            if (frame[4] != RemoteCode::StateRequest)
                sent.push_back(Bytes(frame.begin() + 4, frame.begin() + 4 + static_cast<long>(bytes)));
        return sent;
    }
    int stateRequests() const
    {
        int n = 0;
        for (const Bytes& frame : frames(CommandCode::RemoteCommand))
            n += frame[4] == RemoteCode::StateRequest ? 1 : 0;
        return n;
    }
    // The page lent its dialog and took it back.
    void expectLentAndReturned(int maximum)
    {
        // The dialog lent by the page is the first one recorded, so only the front one is checked.
        // The controller must end with no dialog, a count of zero and the busy flag down, because
        // an operation started while it is busy is refused.
        ASSERT_FALSE(progress.dialogs.empty());
        EXPECT_EQ(progress.dialogs.front()->title, "Sending...");
        EXPECT_EQ(progress.dialogs.front()->message, "Sending...");
        EXPECT_EQ(progress.dialogs.front()->maximum, maximum);
        EXPECT_TRUE(progress.dialogs.front()->closed);
        EXPECT_EQ(gestor->progressDialog, nullptr);
        EXPECT_EQ(gestor->progressCount, 0);
        EXPECT_FALSE(gestor->busy);
    }
    // The lines of text a dialog shows, one static text per line that is
    // not blank.
    static std::string shownText(wxWindow* dialog)
    {
        std::string text;
        bool first = true;
        // Visits the children depth first, since the texts may sit inside nested windows. It is a
        // std::function because the lambda has to call itself by name.
        std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
            for (wxWindow* child : window->GetChildren()) {
                if (auto* line = dynamic_cast<wxStaticText*>(child)) {
                    text += (first ? "" : "\n") + toStd(line->GetLabel());
                    first = false;
                }
                walk(child);
            }
        };
        walk(dialog);
        return text;
    }
    std::string outputRow(int row) const { return toStd(page->getOutputList()->GetString(static_cast<unsigned>(row))); }

    wxFrame* window = nullptr;
    CPanelEstat* page = nullptr;
};

TEST_F(EstatCommandTest, ZoneCommandsToggleOnlyTheSelectedZonesNotYetWhereWanted)
{
    Status status;
    status.bypassed(1).bypassed(9);
    showPanelState(status);
    ASSERT_EQ(page->getZoneList()->GetItemCount(), 16);
    EXPECT_EQ(cell(page->getZoneList(), 1, 1), "Bypassed");

    // Zone 1 is selected too, but it is not bypassed: Enable leaves it.
    selectZones({0, 1, 9});
    click(ID_STATE_ZONES_ENABLE);
    // Enable and bypass send the same toggling command, so the mask may hold only the zones that
    // have to change. Zone 1 is bit 1 of the low byte and zone 9 is bit 1 of the high byte.
    // Including the selected zone 0 would have bypassed it.
    EXPECT_EQ(commandsSent(3), (std::vector<Bytes>{{RemoteCode::ZoneBypass, RemoteCode::ZonesLow, 0x02},
                                                  {RemoteCode::ZoneBypass, RemoteCode::ZonesHigh, 0x02}}));
    EXPECT_EQ(stateRequests(), 1) << "the state is read back";
    // The redraw shows the panel's answer and drops the selection.
    EXPECT_EQ(cell(page->getZoneList(), 1, 1), "ok");
    EXPECT_EQ(cell(page->getZoneList(), 9, 1), "ok");
    EXPECT_EQ(page->getZoneList()->GetSelectedItemCount(), 0);
    EXPECT_FALSE(gestor->busy);

    // Bypass with nothing selected still asks the panel, with empty masks.
    panel.clearReceived();
    click(ID_STATE_ZONES_BYPASS);
    EXPECT_EQ(commandsSent(3), (std::vector<Bytes>{{RemoteCode::ZoneBypass, RemoteCode::ZonesLow, 0x00},
                                                  {RemoteCode::ZoneBypass, RemoteCode::ZonesHigh, 0x00}}));

    panel.clearReceived();
    selectZones({2, 15});
    click(ID_STATE_ZONES_BYPASS);
    // Zone 2 is bit 2 of the low mask, 0x04. Zone 15 is bit 7 of the high mask, 0x80.
    EXPECT_EQ(commandsSent(3), (std::vector<Bytes>{{RemoteCode::ZoneBypass, RemoteCode::ZonesLow, 0x04},
                                                  {RemoteCode::ZoneBypass, RemoteCode::ZonesHigh, 0x80}}));
    EXPECT_EQ(cell(page->getZoneList(), 15, 1), "Bypassed");
}

TEST_F(EstatCommandTest, ArmAndDisarmSendTheTickedAreasAsOneByte)
{
    showPanelState(Status());
    ASSERT_TRUE(state().setAreaCount(9));
    // The list gets its ninth row only with this redraw, and the tick on row 8 below needs that
    // row.
    ASSERT_TRUE(page->showValues());
    tick(page->getAreaList(), {0, 2, 8});
    click(ID_STATE_AREAS_ARM);
    // The ninth area has no bit in the byte.
    EXPECT_EQ(commandsSent(2), (std::vector<Bytes>{{RemoteCode::Arm, 0x05}}));
    // Rows 0 and 2 give 0x01 + 0x04 = 0x05, checked here in the panel's own block and not just in
    // the command sent.
    EXPECT_EQ(panel.statusBlock()[6], 0x05);
    const std::vector<std::string> armed = rows(page->getAreaList());
    EXPECT_EQ(armed[0], page->getAreaName(0) + ": Armed");
    EXPECT_EQ(armed[1], page->getAreaName(1) + ": Disarmed");
    EXPECT_EQ(armed[2], page->getAreaName(2) + ": Armed");
    for (unsigned int i = 0; i < page->getAreaList()->GetCount(); ++i)
        EXPECT_FALSE(page->getAreaList()->IsChecked(i)) << "ticks do not survive the redraw";

    panel.clearReceived();
    tick(page->getAreaList(), {2});
    click(ID_STATE_AREAS_DISARM);
    // The byte names the areas to disarm, not those to stay armed. The panel goes from 0x05 to
    // 0x01 once 0x04 is taken out.
    EXPECT_EQ(commandsSent(2), (std::vector<Bytes>{{RemoteCode::Disarm, 0x04}}));
    EXPECT_EQ(panel.statusBlock()[6], 0x01);
}

TEST_F(EstatCommandTest, OutputsAndRelaysAreSwitchedByTheirOwnIndexUnderTheLentDialog)
{
    showPanelState(Status());
    ASSERT_EQ(page->getOutputList()->GetCount(), 6u);
    EXPECT_EQ(outputRow(1), page->getOutputName(1) + ": Enabled");
    // Output 2 and relay 1.
    tick(page->getOutputList(), {1, 4});
    click(ID_STATE_OUTPUTS_DISABLE);
    // Row 1 is output index 1. Row 4 lies past the four outputs, so it becomes relay index 4 - 4 =
    // 0 and goes out under the relay command, after the outputs.
    EXPECT_EQ(commandsSent(2),
              (std::vector<Bytes>{{RemoteCode::OutputDisable, 1}, {RemoteCode::RelayDisable, 0}}));
    EXPECT_EQ(frames(CommandCode::Read).size(), 2u) << "outputs and relays read back";
    expectLentAndReturned(13);
    // One step per row, whether the page or the controller took it, then
    // the read-backs' own.
    const std::vector<int>& steps = progress.dialogs.front()->values;
    // Asserted first because the next line takes six elements by iterator.
    ASSERT_GE(steps.size(), 6u);
    EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(outputRow(1), page->getOutputName(1) + ": Disabled");
    EXPECT_EQ(outputRow(4), page->getOutputName(4) + ": Disabled");
    EXPECT_EQ(outputRow(5), page->getOutputName(5) + ": Enabled");

    // Nothing ticked: a step per row and no call to the panel.
    panel.clearReceived();
    progress.dialogs.clear();
    click(ID_STATE_OUTPUTS_ENABLE);
    // With no row ticked even the read-backs are skipped, since no switch could have changed.
    EXPECT_TRUE(panel.received().empty());
    expectLentAndReturned(13);
    EXPECT_EQ(progress.dialogs.front()->values, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(EstatCommandTest, CancelEndsTheWholeSeriesOfSwitches)
{
    showPanelState(Status());
    // Output 1 and relay 1 ticked; Cancel pressed as output 1's step shows.
    tick(page->getOutputList(), {0, 4});
    // The counter is set back so that the cancel falls on the first progress update of this click
    // and not on one counted earlier.
    progress.updates = 0;
    progress.cancelAtUpdate = 1;
    {
        DialogScript dialogs;
        // Answers the box that reports the abort. It appears here because the cancel hits a switch
        // under way in the controller; the second half of the test expects no box.
        dialogs.press(wxID_OK);
        click(ID_STATE_OUTPUTS_ENABLE);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Aborted by user"});
    }
    EXPECT_EQ(commandsSent(2), (std::vector<Bytes>{{RemoteCode::OutputEnable, 0}})) << "no relay after Cancel";
    EXPECT_TRUE(frames(CommandCode::Read).empty()) << "nothing read back";
    expectLentAndReturned(13);

    // Cancel pressed while the page steps over an unticked row.
    panel.clearReceived();
    progress.dialogs.clear();
    // The cancel is still set for update 1, so resetting the counter arms it again. Update 1
    // belongs to the unticked row 0, and the series ends before the ticked row 5 is reached.
    progress.updates = 0;
    tick(page->getOutputList(), {5});
    {
        DialogScript dialogs;
        click(ID_STATE_OUTPUTS_ENABLE);
        EXPECT_TRUE(dialogs.seen().empty());
    }
    EXPECT_TRUE(panel.received().empty());
    expectLentAndReturned(13);
}

TEST_F(EstatCommandTest, FailingSwitchesShowOneErrorPerPassAndPerReadBack)
{
    // No connection is made first, so each call to the panel fails with "Not connected".
    makePage();
    // Two outputs and one relay. The output pass still shows a single error, because it stops at
    // its first failure. The relay pass and both read-backs run all the same, which makes the four
    // boxes answered below.
    tick(page->getOutputList(), {0, 2, 4});
    DialogScript dialogs;
    dialogs.press(wxID_OK).press(wxID_OK).press(wxID_OK).press(wxID_OK);
    click(ID_STATE_OUTPUTS_ENABLE);
    // Output pass, relay pass, outputs read back, relays read back.
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>(4, "Not connected"));
    for (const SeenDialog& seen : dialogs.seen())
        EXPECT_EQ(seen.title, "Error");
    expectLentAndReturned(13);
}

TEST_F(EstatCommandTest, FailingZoneAndAreaCommandsShowTheErrorAndRedraw)
{
    makePage();
    const wxWindowID buttons[] = {ID_STATE_ZONES_BYPASS, ID_STATE_ZONES_ENABLE, ID_STATE_AREAS_ARM,
                                  ID_STATE_AREAS_DISARM};
    for (wxWindowID id : buttons) {
        SCOPED_TRACE(id);
        // Selected and ticked anew in each round, since the redraw clears both. Their absence
        // after the click is what proves that the page was redrawn despite the error.
        selectZones({0});
        tick(page->getAreaList(), {0});
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        click(id);
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].title, "Error");
        EXPECT_EQ(dialogs.seen()[0].message, "Not connected");
        EXPECT_EQ(page->getZoneList()->GetSelectedItemCount(), 0) << "redrawn";
        EXPECT_FALSE(page->getAreaList()->IsChecked(0)) << "redrawn";
        EXPECT_FALSE(gestor->busy);
    }
}

TEST_F(EstatCommandTest, PhoneTestIsSentThenTheStateReadBack)
{
    showPanelState(Status());
    // The panel gets a new block after the page was drawn. Warning bit 4 (0x10) can therefore
    // appear only if the state is read back after the phone test and then shown.
    Status after;
    after.warnings(0x10);
    panel.setStatusBlock(Bytes(after.bytes, after.bytes + CEstat::StatusBlockSize));
    click(ID_STATE_PHONE_TEST);
    EXPECT_EQ(frames(CommandCode::PhoneTest).size(), 1u);
    EXPECT_EQ(stateRequests(), 1);
    expectLentAndReturned(4);
    EXPECT_TRUE(page->getWarningText(4)->IsShown()) << "redrawn from the state read back";
}

TEST_F(EstatCommandTest, CancelRightAfterTheCallEndsWithoutReadBackOrRedraw)
{
    showPanelState(Status());
    // This tick is a marker: a redraw would clear it, so finding it still set shows that none took
    // place.
    tick(page->getAreaList(), {1});
    progress.updates = 0;
    progress.cancelAtUpdate = 1;
    DialogScript dialogs;
    click(ID_STATE_SYNCHRONIZE);
    EXPECT_EQ(frames(CommandCode::DataRam).size(), 1u) << "the clock was sent";
    EXPECT_EQ(stateRequests(), 0);
    EXPECT_TRUE(page->getAreaList()->IsChecked(1)) << "no redraw";
    EXPECT_TRUE(dialogs.seen().empty());
    expectLentAndReturned(4);
}

TEST_F(EstatCommandTest, ChangeSendsTheTypedClock)
{
    showPanelState(Status());
    DialogScript dialogs;
    std::string prompt;
    // Runs while the dialog is open, the only time its texts can be read. A dialog of some other
    // kind is cancelled, so the test fails on its checks rather than hanging.
    dialogs.any([&](wxDialog* dialog) {
        prompt = shownText(dialog);
        auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
        if (entry == nullptr)
            return static_cast<int>(wxID_CANCEL);
        entry->SetValue("123000150324");
        return static_cast<int>(wxID_OK);
    });
    click(ID_STATE_CHANGE);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].title, "Set date and time");
    // The toolkit lays the blank lines out as space, not as text.
    EXPECT_EQ(prompt, "Write date and time in this format:\n      hhmmssddmmyy\n*(yy = years after 2000)");
    const std::vector<Bytes> writes = panel.receivedCommands(CommandCode::DataRam);
    ASSERT_EQ(writes.size(), 1u);
    // The typed digits go out as six plain numbers, two digits each: 12 30 00 15 03 24 becomes
    // hour 12, minute 30, second 0, day 15, month 3, year 24. They fill bytes 7 to 12 of the
    // frame.
    EXPECT_EQ(Bytes(writes[0].begin() + 7, writes[0].begin() + 13), (Bytes{12, 30, 0, 15, 3, 24}));
    // Writing the bytes is not enough: the set-clock control command must follow, and it must be
    // the only control command sent.
    EXPECT_EQ(controls(), std::vector<unsigned char>{ControlCode::SetClock});
    expectLentAndReturned(4);
    // Read back: the panel's clock, running on from the time typed, as it
    // answered.
    const Bytes answered = panel.clockAnswered();
    ASSERT_EQ(answered.size(), 6u);
    EXPECT_EQ(Bytes(answered.begin() + 3, answered.end()), (Bytes{15, 3, 24}));
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", answered[0], answered[1], answered[2]);
    EXPECT_EQ(toStd(page->getTimeText()->GetLabel()), time);
}

TEST_F(EstatCommandTest, ChangeRefusesAnythingButTwelveDigitsOfAValidClock)
{
    showPanelState(Status());
    // Cancel or an empty answer: nothing at all.
    {
        DialogScript dialogs;
        // An empty answer counts as a cancel. The entry dialog is the only one seen, with no
        // format error after it.
        dialogs.type("");
        click(ID_STATE_CHANGE);
        EXPECT_EQ(dialogs.seen().size(), 1u);
    }
    // In order: too short, too long, a letter, a space, hour 24, minute 60, second 60, day 0, day
    // 32 with month 13, and month 13 alone. The space matters because a lenient number parser
    // would skip it.
    const char* refused[] = {"1230", "1230001503245", "12a000150324", "12 000150324", "243000150324",
                             "126000150324", "123060150324", "123000000324", "123000321324", "123000151324"};
    for (const char* typed : refused) {
        SCOPED_TRACE(typed);
        DialogScript dialogs;
        // The first answer fills the entry dialog and the second closes the error box, so exactly
        // two dialogs are expected.
        dialogs.type(typed).press(wxID_OK);
        click(ID_STATE_CHANGE);
        ASSERT_EQ(dialogs.seen().size(), 2u);
        EXPECT_EQ(dialogs.seen()[1].title, "Error");
        EXPECT_EQ(dialogs.seen()[1].message, "Bad date/time format");
    }
    // The text is checked before anything else starts: a refused entry neither reaches the panel
    // nor opens a progress dialog.
    EXPECT_TRUE(panel.received().empty());
    EXPECT_TRUE(progress.dialogs.empty());
}

TEST_F(EstatCommandTest, SynchronizeTakesTheComputersClock)
{
    showPanelState(Status());
    std::tm now{};
    // std::tm counts years from 1900 and months from 0, so 126 and 2 mean March 2026. The panel is
    // expected to get month 3 and the two-digit year 26.
    now.tm_year = 126;
    now.tm_mon = 2;
    now.tm_mday = 5;
    now.tm_hour = 14;
    now.tm_min = 7;
    now.tm_sec = 9;
    clock.setLocalTime(now);
    click(ID_STATE_SYNCHRONIZE);
    const Bytes sent = panel.clock();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(Bytes(sent.begin() + 3, sent.end()), (Bytes{5, 3, 26}));
    // Of the time only the hour is compared, because the simulated clock runs on after it is set.
    // From 14:07:09 it has most of an hour to go before this value changes.
    EXPECT_EQ(sent[0], 14);
    expectLentAndReturned(4);
}

TEST_F(EstatCommandTest, ButtonsPressedWhileAnOperationWaitsAreRefusedAndLeaveItRunning)
{
    showPanelState(Status());
    // What the General page's Receive alone sends the panel.
    ASSERT_TRUE(gestor->receive(item({"State", "General"}))) << gestor->getLastError();
    // The number of frames an undisturbed Receive sends. Each round below must match it, so one
    // extra frame caused by a button would show.
    const size_t alone = panel.received().size();

    const wxWindowID buttons[] = {ID_STATE_OUTPUTS_ENABLE, ID_STATE_SYNCHRONIZE, ID_STATE_PHONE_TEST};
    for (wxWindowID id : buttons) {
        SCOPED_TRACE(id);
        panel.clearReceived();
        tick(page->getOutputList(), {0, 4});
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        bool clicked = false;
        bool stillBusy = false;
        // The click is dispatched during one of the operation's waits.
        pump.onYield = [&] {
            // The hook runs at each wait, so it must act only once, and only when the operation
            // already holds the controller. The flag is set before the click because the refusal
            // opens a dialog, which may lead back into this hook.
            if (clicked || !gestor->busy)
                return;
            clicked = true;
            click(id);
            // Sampled right after the click. A refused button that cleared the flag on its way out
            // would let other operations start in the middle of this one.
            stillBusy = gestor->busy;
        };
        // The same hook also serves progress updates, so the click comes at whichever happens
        // first.
        progress.onUpdate = pump.onYield;
        const bool received = gestor->receive(item({"State", "General"}));
        // Both hooks refer to locals of this round and must be removed before those go out of
        // scope. That is done ahead of the ASSERT lines, which may leave the test early.
        pump.onYield = nullptr;
        progress.onUpdate = nullptr;
        ASSERT_TRUE(received) << gestor->getLastError();
        ASSERT_TRUE(clicked);
        EXPECT_TRUE(stillBusy) << "the operation still holds the controller";
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Wait, Automatic proces active"});
        EXPECT_EQ(panel.received().size(), alone) << "nothing of the page's reached the panel";
        EXPECT_FALSE(gestor->busy);
        EXPECT_EQ(gestor->progressDialog, nullptr);
    }
}

TEST_F(EstatCommandTest, ClockFailureShowsTheErrorAfterTheDialogIsGone)
{
    makePage();
    DialogScript dialogs;
    // Starts as true so that the test also fails when no error box appears and the callback does
    // not run.
    bool dialogOpenAtError = true;
    dialogs.any([&](wxDialog*) {
        // Taken while the error box is open: by then the page must have taken its dialog back and
        // released the controller.
        dialogOpenAtError = gestor->progressDialog != nullptr || gestor->busy;
        return static_cast<int>(wxID_OK);
    });
    click(ID_STATE_SYNCHRONIZE);
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Not connected"});
    EXPECT_FALSE(dialogOpenAtError);
    expectLentAndReturned(4);
}

// The demo installation (its names for zones, areas and outputs) in the main
// window at 800 x 600, against a panel with every warning set: the state page
// is wider than the part of it in view, and the editing page scrolls
// sideways over it.
class EstatWindowTest : public ConnectedFrameTest {
protected:
    static constexpr size_t WarningsByte = 7;

    std::vector<std::string> programArguments() override
    {
        // Works on a copy in the program folder, so that nothing the program saves can change the
        // demo file shared by the tests.
        const std::string demo = folder->file("demo.qvi");
        std::filesystem::copy_file(std::filesystem::path(KESTRIN_DATA) / "demo.qvi", demo);
        return {demo};
    }

    void SetUp() override
    {
        ConnectedFrameTest::SetUp();
        // Changes one byte of the block the panel already has and leaves zones and areas as they
        // were. 0xFF sets all eight warning bits.
        CPanelSim::Bytes status = panel.statusBlock();
        status.at(WarningsByte) = 0xFF;
        panel.setStatusBlock(status);
    }

    void showStatePage()
    {
        select("State");
        quietly(ID_TOOL_RECEIVE);
        flushEvents();
    }
    void resize(int width, int height)
    {
        frame->SetSize(width, height);
        // The server confirms each size some turns of the event loop later,
        // and a late confirmation of the size before may come first: the
        // size counts once it has held for a few turns.
        int held = 0;
        // Needs three turns in a row at the requested size, and one turn at another size starts
        // the count again. The limit of 100 turns, with 10 ms of sleep in each, keeps a refused
        // size from looping forever.
        for (int turn = 0; turn < 100 && held < 3; ++turn) {
            flushEvents();
            wxMilliSleep(10);
            held = frame->GetSize() == wxSize(width, height) ? held + 1 : 0;
        }
        // A failed ASSERT leaves only this helper, so callers that depend on the size wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(frame->GetSize(), wxSize(width, height));
    }

};

// With the page at its left edge, every warning stands whole in the part in
// view, none over another: the line goes on below where the view ends, not
// where the page ends. Opened in the small window, or the window made small
// with the page shown; and made wide again, the lines take the width back.
TEST_F(EstatWindowTest, WarningsWrapAtTheWidthInView)
{
    struct Case {
        const char* name;
        std::function<void()> steps;
    } cases[] = {
        {"the page opened at 800 x 600",
         [this] {
             resize(800, 600);
             showStatePage();
         }},
        {"the window made 800 x 600 with the page shown",
         [this] {
             resize(1200, 900);
             showStatePage();
             resize(800, 600);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the state page first, so that each case opens it anew instead of taking over the
        // layout of the case before.
        select("Data");
        ASSERT_NO_FATAL_FAILURE(c.steps());
        CPanelEdit* editing = frame->getPanelEdit();
        // Fetched after the steps because they open the page again: a pointer kept from the
        // previous case could refer to a page that is gone.
        CPanelEstat* page = editing->getEstatPanel();
        ASSERT_NE(page, nullptr);
        // The case is a page wider than the part of it in view. The page
        // takes the width of its texts (the state the panel reported so
        // far); where they leave it narrower than the view at this size,
        // the window is made narrower by the rest.
        const int spare = editing->GetClientSize().x - page->GetBestSize().x;
        if (spare >= 0) {
            // Takes away the spare width and 40 pixels more. With a view of 780 and a page needing
            // 700, the spare is 80, the frame shrinks by 120 and the view becomes 660, 40 less
            // than the page needs.
            ASSERT_NO_FATAL_FAILURE(resize(frame->GetSize().x - spare - 40, frame->GetSize().y));
        }
        // Without an overhang the checks below would pass even if the lines wrapped at the page's
        // width, so the test stops here instead of proving nothing.
        ASSERT_GT(page->GetSize().x, editing->GetClientSize().x) << "the page fits: nothing to wrap short of it";
        // Brings the page's left edge to the edge of the view, the position for which the wrapping
        // is meant to hold.
        editing->Scroll(0, 0);
        flushEvents();
        // View and controls are compared in screen coordinates, since the warnings are children of
        // the page and not of the scrolled window around it.
        const int viewLeft = editing->GetScreenPosition().x;
        const int viewRight = viewLeft + editing->GetClientSize().x;
        std::vector<wxRect> placed;
        for (int bit = 0; bit < CPanelEstat::WarningCount; ++bit) {
            const wxStaticText* text = page->getWarningText(bit);
            ASSERT_TRUE(text->IsShown()) << bit;
            // A label squeezed to fit would pass the edge checks, so it must also have at least
            // the width its text needs.
            EXPECT_GE(text->GetSize().x, text->GetBestSize().x) << toStd(text->GetLabel()) << " cut short";
            for (const wxWindow* shown : {static_cast<const wxWindow*>(page->getWarningIcon(bit)),
                                          static_cast<const wxWindow*>(text)}) {
                const wxRect rect(shown->GetScreenPosition(), shown->GetSize());
                EXPECT_GE(rect.GetLeft(), viewLeft) << toStd(text->GetLabel());
                EXPECT_LE(rect.GetRight(), viewRight) << toStd(text->GetLabel()) << " past the right edge";
                // Each icon and text is compared with those placed before it. That covers each
                // pair once, including an icon and its own text.
                for (const wxRect& other : placed) {
                    EXPECT_FALSE(other.Intersects(rect)) << toStd(text->GetLabel()) << " over another";
                }
                placed.push_back(rect);
            }
        }
    }
}

} // namespace

#endif
