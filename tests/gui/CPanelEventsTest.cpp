// The event list page: columns by log format, order, kind and subscriber
// filters, names after numbers, the whole-memory switch, clearing, and the
// CSV export compared byte for byte with files in tests/fixtures/gui.

#include "tests/gui/GuiHarness.h"

#include "app/MyApp.h"
#include "panels/toolkit/Text1252.h"
#include "model/CCodi.h"
#include "model/CEvent.h"
#include "model/CEvents.h"
#include "model/CGrup.h"
#include "model/Helpers.h"
#include "model/CEstat.h"
#include "model/CMesura.h"
#include "panels/monitoring/CPanelEvents.h"
#include "panels/monitoring/CPanelMesura.h"
#include "panels/monitoring/CPanelVR.h"

#include "tests/platform/Fifo.h"
#include "tests/platform/FileSizeLimit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Looks only at direct children, so a control nested inside another panel is not found. The label
// must match in full, spaces included, as in " Filter by subscriber code ". The first match wins,
// and the result is null when no child has both the type and the label, which tests use to check
// that a control is absent.
template <typename Control>
Control* findControl(wxWindow* parent, const std::string& label)
{
    for (wxWindow* child : parent->GetChildren()) {
        auto* control = dynamic_cast<Control*>(child);
        if (control != nullptr && toStd(control->GetLabel()) == label) {
            return control;
        }
    }
    return nullptr;
}

// Opened in binary so that line ends and Windows-1252 bytes are compared as they lie on disk. A
// path that cannot be opened gives an empty string, not an error.
std::string readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The order matters: EachKindBoxHidesItsKindOnly pairs these labels by index with its own table of
// codes. It is not the order in which addOneOfEachKind appends, where the failure comes before the
// arming.
const char* const KindBoxes[] = {"Show Alarms", "Show Supervisory", "Show ON/OFF", "Show Failures",
                                 "Show Tests",  "Show Bypasses",    "Show Phone calls"};

// Gives each test a hidden frame, an empty event list and helpers that build the page, work its
// controls and read back its list. The page gets plain pointers to the event list and the alias
// groups, so these members have to outlive it. TearDown sees to that by destroying the frame, and
// the page with it, before the members go.
class EventsPageTest : public ::testing::Test {
protected:
    void SetUp() override { window = new wxFrame(nullptr, wxID_ANY, "events"); }
    void TearDown() override
    {
        // wxWidgets does not delete a frame inside Destroy but puts it on a list of windows to
        // delete later. Flushing the events here lets that happen while the event list and groups
        // still exist.
        window->Destroy();
        flushEvents();
        // The folder exists only if the test called tempFile; an empty name means there is nothing
        // to remove.
        if (!tempFolder.empty()) {
            fs::remove_all(tempFolder);
        }
    }

    // The first digit of the Contact ID code tells a new event (1) from a restore or closing (3),
    // and the other three give the event, so "1130" is an alarm and "3130" its restore. The
    // returned reference lets a test set further fields, such as the line or receiver number,
    // before the page is made.
    CEvent& addEvent(const std::string& contactId, int zone, int area, const std::string& account = "",
                     const std::string& date = "01/02/26", const std::string& time = "10:00:00")
    {
        auto event = std::make_unique<CEvent>();
        event->setContactId(contactId);
        event->setZone(zone);
        event->setArea(area);
        event->setAccount(account);
        event->setDate(date);
        event->setTime(time);
        // Taken before the move, because the pointer is empty afterwards. The event object itself
        // stays where it is on the heap when its ownership passes to the list.
        CEvent& added = *event;
        events.addEvent(std::move(event));
        return added;
    }

    // Incoming GSM data call, as a Contact ID record of the phone-call kind.
    CEvent& addPhoneCall()
    {
        const std::uint8_t record[] = {0x00, 0x39, 0x60, 0x01, 0x23, 0x45, 0x6F, 0xFF};
        auto event = std::make_unique<CEvent>();
        event->decodePhoneCall(record, sizeof record, false);
        CEvent& added = *event;
        events.addEvent(std::move(event));
        return added;
    }

    // One event of each kind 1 to 7, appended in kind order.
    void addOneOfEachKind()
    {
        addEvent("1130", 3, 1);  // alarm
        addEvent("1200", 4, 1);  // supervisory
        addEvent("1301", 0, 1);  // failure
        addEvent("1401", 2, 1);  // arming and disarming
        addEvent("1570", 6, 1);  // bypass
        addEvent("1602", 0, 1);  // test
        addPhoneCall();
    }

    // The group receives plain pointers to its codes, while the fixture's two vectors own both.
    // Because the vectors hold unique pointers, a later call that makes them grow does not move
    // the objects, and references returned earlier stay good.
    CGrup& makeAliasGroup(const std::vector<std::string>& names)
    {
        groups.push_back(std::make_unique<CGrup>());
        CGrup& group = *groups.back();
        for (const std::string& name : names) {
            codes.push_back(std::make_unique<CCodi>());
            codes.back()->setType(CCodi::TypeString);
            codes.back()->setValue(name);
            group.addCode(codes.back().get());
        }
        return group;
    }

    // Fills the list as well: tests read rows right after this call without calling showValues.
    // The format is set before the page exists because the columns depend on it, and the names are
    // in place before the events are shown. A null group means that the page uses its default
    // names. The member page is overwritten, so a test that builds several pages destroys the old
    // one first.
    CPanelEvents* makePage(int format, CGrup* zones = nullptr, CGrup* areas = nullptr, CGrup* users = nullptr)
    {
        events.setFormat(format);
        page = new CPanelEvents(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                "scrolledWindow");
        page->setNames(zones, areas, users);
        page->setEvents(&events);
        return page;
    }

    wxCheckBox* box(const std::string& label) const { return findControl<wxCheckBox>(page, label); }

    // SetValue changes the tick without sending an event, so the checkbox event is built and sent
    // by hand. ProcessEvent returns only after the handler has run, so the list can be read at
    // once. A missing box fails the test, but the assertion leaves only this helper, not the
    // calling test.
    void click(const std::string& label, bool value)
    {
        wxCheckBox* check = box(label);
        ASSERT_NE(check, nullptr) << label;
        check->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
        event.SetEventObject(check);
        event.SetInt(value ? 1 : 0);
        check->GetEventHandler()->ProcessEvent(event);
    }

    // The handler runs inside this call, along with any dialog it opens. The answers therefore
    // have to be queued in a DialogScript before the button is pressed.
    void press(const std::string& label)
    {
        auto* button = findControl<wxButton>(page, label);
        ASSERT_NE(button, nullptr) << label;
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    // GetColumn fills in only the fields named by the mask, so without wxLIST_MASK_TEXT the
    // headings would not be asked for.
    std::vector<std::string> headings() const
    {
        std::vector<std::string> result;
        for (int c = 0; c < page->getList()->GetColumnCount(); ++c) {
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT);
            page->getList()->GetColumn(c, column);
            result.push_back(toStd(column.GetText()));
        }
        return result;
    }

    int rows() const { return page->getList()->GetItemCount(); }
    std::string cell(int row, int column) const { return toStd(page->getList()->GetItemText(row, column)); }
    // The Code column of every row, top to bottom.
    std::vector<std::string> codeColumn() const
    {
        std::vector<std::string> result;
        for (int r = 0; r < rows(); ++r) {
            result.push_back(cell(r, 2));
        }
        return result;
    }

    // Only makes up a path and does not create the file. The folder is made on the first call and
    // shared by later calls in the same test, so two names from one test lie side by side.
    std::string tempFile(const std::string& name)
    {
        if (tempFolder.empty()) {
            std::string pattern = (fs::temp_directory_path() / "kestrin-events-XXXXXX").string();
            // mkdtemp writes the final name over the X characters, so it needs a writable buffer
            // ending in a zero byte, which the vector provides.
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back('\0');
            tempFolder = mkdtemp(buffer.data());
        }
        return tempFolder + "/" + name;
    }

    wxFrame* window = nullptr;
    // The page made last. Its parent window owns it, so the fixture never deletes it directly.
    CPanelEvents* page = nullptr;
    CEvents events;
    std::vector<std::unique_ptr<CGrup>> groups;
    std::vector<std::unique_ptr<CCodi>> codes;
    std::string tempFolder;
};

// Seven columns are common to all four formats. The Contact ID log adds one, giving 8, and the
// extended log adds three, giving 10. Only the extended log has the subscriber box and its text
// field.
TEST_F(EventsPageTest, ColumnsAndSubscriberControlsFollowTheLogFormat)
{
    const std::vector<std::string> base = {"Date", "Time", "Code", "Type", "Description", "Zone/User", "Area"};
    struct Case {
        int format;
        std::vector<std::string> extra;
        bool subscriberControls;
    } cases[] = {
        {EventLogOther, {}, false},
        {EventLogCompact, {}, false},
        {EventLogContactId, {"Subscriber"}, false},
        {EventLogContactIdExtended, {"Subscriber", "Receiver Line", "Receiver Number"}, true},
    };
    for (const Case& c : cases) {
        makePage(c.format);
        std::vector<std::string> expected = base;
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(headings(), expected) << "format " << c.format;
        EXPECT_EQ(rows(), 0);
        // The box and the text field have to appear or be missing together, so both are compared
        // with the same flag.
        EXPECT_EQ(box(" Filter by subscriber code ") != nullptr, c.subscriberControls);
        EXPECT_EQ(page->getSubscriberText() != nullptr, c.subscriberControls);
        // An empty list leaves every column at its default width.
        for (int col = 1; col < page->getList()->GetColumnCount(); ++col) {
            // Measured against column 0 and not a fixed number of pixels, since the default width
            // belongs to the toolkit.
            EXPECT_EQ(page->getList()->GetColumnWidth(col), page->getList()->GetColumnWidth(0));
        }
        page->Destroy();
    }
    EXPECT_EQ(assertionCount(), 0);
}

TEST_F(EventsPageTest, BuildsWithDefaultFiltersAndPlacesItself)
{
    makePage(EventLogCompact);
    // makePage passes the default position and size, so these values are what the page ends up
    // with when its caller gives none.
    EXPECT_EQ(page->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(page->GetSize(), wxSize(300, 150));
    for (const char* label : KindBoxes) {
        ASSERT_NE(box(label), nullptr) << label;
        EXPECT_TRUE(box(label)->GetValue()) << label;
    }
    EXPECT_FALSE(box("Invert order")->GetValue());
    EXPECT_FALSE(box("Receives all events in the memory")->GetValue());
    EXPECT_NE(findControl<wxButton>(page, "Export"), nullptr);
    EXPECT_NE(findControl<wxButton>(page, "Clear"), nullptr);

    // The whole-memory switch lives in the list and survives a new page.
    page->Destroy();
    // Set on the event list while no page exists, so the tick checked below can only have been
    // read from the list.
    events.receiveAll = true;
    makePage(EventLogCompact);
    EXPECT_TRUE(box("Receives all events in the memory")->GetValue());
}

TEST_F(EventsPageTest, WithoutAnEventListThePageHasNothingToShow)
{
    // Built without makePage, because that helper always attaches the event list. Until setEvents
    // is called there is not even a list control, and both showValues and readValues report false.
    page = new CPanelEvents(window);
    EXPECT_FALSE(page->showValues());
    EXPECT_FALSE(page->readValues());
    EXPECT_EQ(page->getList(), nullptr);
    page->setEvents(&events);
    EXPECT_TRUE(page->showValues());
    EXPECT_TRUE(page->readValues());
    EXPECT_EQ(page->getEvents(), &events);
}

TEST_F(EventsPageTest, NewestFirstUnlessOrderIsInverted)
{
    addEvent("1130", 1, 1);
    addEvent("1301", 0, 1);
    addEvent("1602", 0, 1);
    makePage(EventLogCompact);
    EXPECT_EQ(codeColumn(), (std::vector<std::string>{"1602", "1301", "1130"}));
    for (int r = 0; r < rows(); ++r) {
        // The item data is the row number, not the event's place in the event list: row 0 shows
        // the event appended last, at index 2, yet carries 0.
        EXPECT_EQ(page->getList()->GetItemData(r), r);
    }

    click("Invert order", true);
    EXPECT_EQ(codeColumn(), (std::vector<std::string>{"1130", "1301", "1602"}));

    // A download appends; the redraw pass shows it.
    click("Invert order", false);
    addEvent("1570", 6, 1);
    EXPECT_TRUE(page->showValues());
    EXPECT_EQ(codeColumn(), (std::vector<std::string>{"1570", "1602", "1301", "1130"}));
}

TEST_F(EventsPageTest, EachKindBoxHidesItsKindOnly)
{
    addOneOfEachKind();
    makePage(EventLogCompact);
    ASSERT_EQ(rows(), 7);
    // The phone call was appended last of the seven, hence index 6. Its code comes from decoding
    // the record, so it is read from the event and not written out here.
    const std::string phoneCode = events.getEvent(6)->getContactId();
    // Listed in the order of KindBoxes, so that hiddenCode[k] is the code that box k hides. That
    // puts "1401" before "1301" although the events were appended the other way round.
    const std::string hiddenCode[] = {"1130", "1200", "1401", "1301", "1602", "1570", phoneCode};
    for (int k = 0; k < 7; ++k) {
        click(KindBoxes[k], false);
        const std::vector<std::string> shown = codeColumn();
        EXPECT_EQ(rows(), 6) << KindBoxes[k];
        EXPECT_EQ(std::count(shown.begin(), shown.end(), hiddenCode[k]), 0) << KindBoxes[k];
        // Ticked again so that each round hides a single kind. Otherwise the count of 6 would hold
        // only for the first box.
        click(KindBoxes[k], true);
    }
    for (const char* label : KindBoxes) {
        click(label, false);
    }
    EXPECT_EQ(rows(), 0);
    // With every row hidden the columns must still be there.
    EXPECT_EQ(headings().size(), 7u);
}

// Numbers count from 1 while names count from 0, so zone 2 shows getCode(1), "Kitchen". No user
// group is passed, so user 1 gets the default "User 1".
TEST_F(EventsPageTest, NumbersCarryTheInstallersNamesOutsideTheExtendedLog)
{
    CGrup& zones = makeAliasGroup({"Hall", "Kitchen", "Garage"});
    CGrup& areas = makeAliasGroup({"Ground floor", "First floor"});
    addEvent("1130", 2, 1);    // zone alarm: zone name
    addEvent("1130", 5, 2);    // past the zone group: no name to show
    addEvent("1401", 1, 0);    // arming of user 1: user name, area 0 alone
    addEvent("1401", 0, 1);    // user 0 alone
    addEvent("1301", 0, 3);    // failure without zone
    addEvent("1130", 40, 33);  // past the name tables: the numbers alone
    struct Row {
        std::string zoneUser;
        std::string area;
    };
    // Alias names are the codes' texts as stored (padded to the code's width).
    const std::string kitchen = zones.getCode(1)->getValue();
    const std::string ground = areas.getCode(0)->getValue();
    const std::string first = areas.getCode(1)->getValue();
    ASSERT_EQ(kitchen.substr(0, 7), "Kitchen");
    // In row order, newest event first, so the first entry belongs to the event added last. Zone
    // 40 and area 33 lie past the 32 names and show bare numbers, as does 0. Area 3 is within the
    // 32 but past the two names of its group, so it keeps the separator with nothing after it: "3
    // : ".
    const Row named[] = {{"40", "33"},         {"0", "3 : "},          {"0", "1 : " + ground},
                         {"1 : User 1", "0"}, {"5 : ", "2 : " + first}, {"2 : " + kitchen, "1 : " + ground}};
    for (int format : {EventLogCompact, EventLogContactId, EventLogContactIdExtended}) {
        makePage(format, &zones, &areas, nullptr);
        ASSERT_EQ(rows(), 6);
        for (int r = 0; r < 6; ++r) {
            // Turns a row into an event index: of six events, row 0 is event 5 and row 5 is event
            // 0.
            const int z = events.getEvent(5 - r)->getZone();
            const int a = events.getEvent(5 - r)->getArea();
            // The extended log shows plain numbers even though the same name groups were passed.
            if (format == EventLogContactIdExtended) {
                EXPECT_EQ(cell(r, 5), intToString(z)) << "row " << r;
                EXPECT_EQ(cell(r, 6), intToString(a)) << "row " << r;
            } else {
                EXPECT_EQ(cell(r, 5), named[r].zoneUser) << "format " << format << " row " << r;
                EXPECT_EQ(cell(r, 6), named[r].area) << "format " << format << " row " << r;
            }
        }
        page->Destroy();
    }
}

// Separates two cases that are easy to confuse. Without a group, all 32 names take numbered
// defaults, so index 31 is "Area 32". With a group that is too short, the names past its end are
// blank, not defaults: with "Anna" as the only user, index 1 is empty and not "User 2".
TEST_F(EventsPageTest, AliasGroupsGiveAtMost32NamesAndDefaultsWithoutAGroup)
{
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back("Zone name " + std::to_string(i));
    }
    CGrup& zones = makeAliasGroup(many);
    CGrup& users = makeAliasGroup({"Anna"});
    makePage(EventLogCompact, &zones, nullptr, &users);
    EXPECT_EQ(page->getZoneName(0), zones.getCode(0)->getValue());
    EXPECT_EQ(page->getZoneName(31), zones.getCode(31)->getValue());
    EXPECT_EQ(page->getZoneName(31).substr(0, 12), "Zone name 31");
    EXPECT_EQ(page->getAreaName(0), "Area 1");
    EXPECT_EQ(page->getAreaName(31), "Area 32");
    EXPECT_EQ(page->getUserName(0), users.getCode(0)->getValue());
    EXPECT_EQ(page->getUserName(1), "");
    // A second call with a shorter group keeps the names it does not reach.
    CGrup& fewer = makeAliasGroup({"Porch"});
    page->setNames(&fewer, nullptr, nullptr);
    EXPECT_EQ(page->getZoneName(0), fewer.getCode(0)->getValue());
    EXPECT_EQ(page->getZoneName(1), zones.getCode(1)->getValue());
}

TEST_F(EventsPageTest, NewAlarmsAreColouredAndRestoresAreNot)
{
    addEvent("1130", 1, 1);  // new alarm
    addEvent("3130", 1, 1);  // its restore
    addEvent("1301", 0, 1);  // a new failure is not an alarm
    addEvent("1110", 2, 1);  // another new alarm
    makePage(EventLogCompact);
    const wxColour pink(255, 187, 187);
    // Rows run newest first: row 0 is the alarm 1110, row 1 the failure, row 2 the restore and row
    // 3 the first alarm. Only rows 0 and 3 are to be pink.
    EXPECT_EQ(page->getList()->GetItemBackgroundColour(0), pink);
    EXPECT_NE(page->getList()->GetItemBackgroundColour(1), pink);
    EXPECT_NE(page->getList()->GetItemBackgroundColour(2), pink);
    EXPECT_EQ(page->getList()->GetItemBackgroundColour(3), pink);
    EXPECT_EQ(cell(2, 3), "Restore");
    EXPECT_EQ(cell(3, 3), "Alarm");
}

TEST_F(EventsPageTest, PhoneCallShowsItsCallTextAndNumber)
{
    CEvent& call = addPhoneCall();
    call.setLine(2);
    call.setNumber(7);
    call.setAccount("00");
    makePage(EventLogContactIdExtended);
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(cell(0, 3), "Phone Call");
    EXPECT_EQ(cell(0, 4), "Incoming-GSM DATA-OK");
    EXPECT_EQ(cell(0, 5), intToString(call.getZone()));
    // Makes sure that the comparison above is not satisfied by two zeros: the record has to give
    // the call a number of its own.
    EXPECT_NE(call.getZone(), 0);
    // A phone call leaves the area cell blank, where other events with area 0 show "0".
    EXPECT_EQ(cell(0, 6), "");
    EXPECT_EQ(cell(0, 7), "00");
    EXPECT_EQ(cell(0, 8), "2");
    EXPECT_EQ(cell(0, 9), "7");
}

TEST_F(EventsPageTest, SubscriberFilterKeepsExactMatchesOnly)
{
    addEvent("1130", 1, 1, "1234");
    addEvent("1130", 2, 1, "12AB");
    addEvent("1130", 3, 1, "12ab");
    makePage(EventLogContactIdExtended);
    ASSERT_EQ(rows(), 3);

    // Typing alone changes nothing until the list is refilled.
    page->getSubscriberText()->ChangeValue("12AB");
    EXPECT_EQ(rows(), 3);
    click(" Filter by subscriber code ", true);
    ASSERT_EQ(rows(), 1);
    // Zone 2 belongs to the event with account "12AB". The one with "12ab" is gone, so upper and
    // lower case count as different.
    EXPECT_EQ(cell(0, 5), "2");

    // With the box still ticked, an empty text is a filter like any other. It matches none of the
    // three accounts, so the list is empty and not complete.
    page->getSubscriberText()->ChangeValue("");
    EXPECT_TRUE(page->showValues());
    EXPECT_EQ(rows(), 0);

    click(" Filter by subscriber code ", false);
    EXPECT_EQ(rows(), 3);
}

TEST_F(EventsPageTest, WholeMemorySwitchAsksBeforeTurningOn)
{
    makePage(EventLogCompact);
    const std::string box_ = "Receives all events in the memory";
    {
        DialogScript dialogs;
        dialogs.press(wxID_NO);
        click(box_, true);
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].title, "Confirm");
        EXPECT_EQ(dialogs.seen()[0].message,
                  "If you check this you may receive erroneous and repeated events.\n"
                  " Are you sure you want to check this option?");
        // Answering No has to undo both halves: the flag in the event list stays off, and the tick
        // that click has already set is taken back.
        EXPECT_FALSE(events.receiveAll);
        EXPECT_FALSE(box(box_)->GetValue());
    }
    {
        DialogScript dialogs;
        dialogs.press(wxID_YES);
        click(box_, true);
        // No answer left over means that the question was really asked and took the Yes.
        EXPECT_EQ(dialogs.pending(), 0u);
        EXPECT_TRUE(events.receiveAll);
        EXPECT_TRUE(box(box_)->GetValue());
    }
    {
        // Turning it off asks nothing.
        DialogScript dialogs;
        click(box_, false);
        EXPECT_TRUE(dialogs.seen().empty());
        EXPECT_FALSE(events.receiveAll);
    }
}

TEST_F(EventsPageTest, ClearEmptiesTheListOnYesOnly)
{
    addEvent("1130", 1, 1);
    addEvent("1301", 0, 1);
    events.receiveAll = true;
    // An arbitrary position, set so that the check after clearing can tell a kept read pointer
    // from one put back to zero.
    events.setReadPointer(7);
    makePage(EventLogContactId);
    {
        // Enter answers No: the list is kept.
        DialogScript dialogs;
        dialogs.pressDefault();
        press("Clear");
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].title, "Clear");
        EXPECT_EQ(dialogs.seen()[0].message, "Are you soure you want to clear the events list?");
        EXPECT_EQ(events.getCount(), 2);
        EXPECT_EQ(rows(), 2);
        EXPECT_TRUE(events.receiveAll);
    }
    {
        DialogScript dialogs;
        dialogs.press(wxID_YES);
        press("Clear");
        EXPECT_EQ(events.getCount(), 0);
        EXPECT_EQ(rows(), 0);
        // The seven common columns and Subscriber: clearing takes the rows but leaves the headings
        // of the Contact ID log.
        EXPECT_EQ(headings().size(), 8u);
        EXPECT_EQ(events.getReadPointer(), 7);
        // Clearing ends a whole-memory download, and the box says so.
        EXPECT_FALSE(events.receiveAll);
        EXPECT_FALSE(box("Receives all events in the memory")->GetValue());
    }
}

// The CSV export ---------------------------------------------------------

class EventsCsvTest : public EventsPageTest {
protected:
    // Four events of a day at a site: an alarm and its restore, a duress code
    // whose description holds a Windows-1252 dash, an arming by user 2, and a
    // phone call that the file leaves out.
    void addSiteEvents()
    {
        // Line and receiver number are set only on some events, so the extended export covers both
        // filled and untouched values.
        addEvent("1130", 3, 1, "1234", "01/02/26", "10:00:00").setLine(1);
        addEvent("3130", 3, 1, "1234", "01/02/26", "10:05:00").setLine(1);
        CEvent& call = addPhoneCall();
        call.setAccount("1234");
        addEvent("1124", 0, 2, "ABCD", "02/02/26", "08:30:15").setNumber(2);
        CEvent& arming = addEvent("3401", 2, 1, "1234", "02/02/26", "19:45:00");
        arming.setLine(3);
        arming.setNumber(4);
    }

    // Runs the Export button with the save dialog answering the path.
    std::vector<SeenDialog> exportTo(const std::string& path)
    {
        DialogScript dialogs;
        // Two answers are queued: the path for the chooser, and OK for the message that follows,
        // whether it reports success or an error. A path that already exists brings one more
        // question in between, so tests that replace a file write their own script.
        dialogs.pickFile(path).press(wxID_OK);
        press("Export");
        EXPECT_EQ(dialogs.pending(), 0u);
        return dialogs.seen();
    }

    static std::string fixture(const std::string& name)
    {
        return readBytes(std::string(KESTRIN_FIXTURES) + "/gui/" + name);
    }
};

TEST_F(EventsCsvTest, ExportWritesTheListedEventsNewestFirst)
{
    addSiteEvents();
    makePage(EventLogContactId);
    const std::string path = tempFile("site");
    const std::vector<SeenDialog> seen = exportTo(path);
    const std::string written = path + ".csv";

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, "file");
    EXPECT_EQ(seen[0].title, "Choose a name for events exported CSV file");
    EXPECT_TRUE((seen[0].style & wxFD_SAVE) != 0);
    // The page asks about overwriting itself, with No as the default answer, so the toolkit's own
    // prompt has to stay off or the installer would be asked twice.
    EXPECT_FALSE((seen[0].style & wxFD_OVERWRITE_PROMPT) != 0);
    EXPECT_EQ(seen[1].title, "Information");
    EXPECT_EQ(seen[1].message,
              "Events list succesfully exported.\n After that, we recommend to clear the events list\n"
              " in order to avoid too big installation files.");
    // A name typed without an extension gets the dialog's own.
    EXPECT_EQ(readBytes(written), fixture("events-cid.csv"));
    EXPECT_FALSE(fs::exists(path));
    // Exporting leaves the list as it was.
    EXPECT_EQ(events.getCount(), 5);
    // All five events stay listed, including the phone call that the file leaves out.
    EXPECT_EQ(rows(), 5);
}

TEST_F(EventsCsvTest, ExtendedLogWithInvertedOrderAndSubscriberFilter)
{
    addSiteEvents();
    makePage(EventLogContactIdExtended);
    click("Invert order", true);
    page->getSubscriberText()->ChangeValue("1234");
    // Drops the event of account "ABCD". The phone call has account "1234" and passes the filter,
    // but the file omits it for its kind. That leaves 1130, 3130 and 3401, oldest first because
    // the order is inverted.
    click(" Filter by subscriber code ", true);
    const std::string path = tempFile("extended.csv");
    exportTo(path);
    EXPECT_EQ(readBytes(path), fixture("events-extended.csv"));
}

// An existing file is replaced only when the installer says so; Enter keeps it.
TEST_F(EventsCsvTest, ExportAsksBeforeReplacingAFileAndEnterKeepsIt)
{
    addSiteEvents();
    makePage(EventLogContactId);
    const std::string path = tempFile("site.csv");
    const std::string old = "old contents that are longer than nothing\n";
    // The temporary stream closes at the end of the statement, so the old contents are on disk
    // before the export looks at the file.
    std::ofstream(path) << old;
    {
        DialogScript dialogs;
        dialogs.pickFile(path).pressDefault();
        press("Export");
        // Only the chooser and the question were shown. After the default answer there is no
        // further message, because nothing was exported.
        ASSERT_EQ(dialogs.seen().size(), 2u);
        EXPECT_EQ(dialogs.seen()[1].title, "Confirm");
        EXPECT_EQ(dialogs.seen()[1].message, "File '" + path + "' already exists, do you really want to overwrite it?");
    }
    EXPECT_EQ(readBytes(path), old);
    {
        DialogScript dialogs;
        dialogs.pickFile(path).press(wxID_YES).press(wxID_OK);
        press("Export");
        EXPECT_EQ(dialogs.pending(), 0u);
    }
    EXPECT_EQ(readBytes(path), fixture("events-cid.csv"));
}

TEST_F(EventsCsvTest, ExportGoesUnderAFolderNamedOutsideAscii)
{
    addSiteEvents();
    makePage(EventLogContactId);
    // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part
    // of the escape before it.
    fs::create_directory(tempFile("w\xc3\xa9" "b"));
    // The same folder name in two encodings: on disk the letter is the two UTF-8 bytes C3 A9,
    // while the program's text holds it as the single Windows-1252 byte E9. The export has to
    // convert the path, or it would look for a folder that does not exist.
    const std::vector<SeenDialog> seen = exportTo(tempFile("w\xe9" "b/kx.csv"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].title, "Information");
    EXPECT_EQ(readBytes(tempFile("w\xc3\xa9" "b/kx.csv")), fixture("events-cid.csv"));
}

TEST_F(EventsCsvTest, FilteredOutOrPhoneCallsOnlyGiveTheHeadingLine)
{
    struct Case {
        const char* name;
        // Runs after the page has been made, because the last case clicks the page's boxes. Events
        // added this way are not yet in the list, hence the showValues call before the rows are
        // counted.
        std::function<void()> fill;
        int rowsListed;
    } cases[] = {
        {"empty list", [] {}, 0},
        {"phone calls only", [this] { addPhoneCall(); addPhoneCall(); }, 2},
        {"all kinds unticked",
         [this] {
             addSiteEvents();
             for (const char* label : KindBoxes) {
                 click(label, false);
             }
         },
         0},
    };
    for (const Case& c : cases) {
        // The events of the case before would otherwise still be there. This happens while no page
        // is attached, since each round ends by destroying its own.
        events.clear();
        makePage(EventLogCompact);
        c.fill();
        page->showValues();
        EXPECT_EQ(rows(), c.rowsListed) << c.name;
        std::string text;
        EXPECT_TRUE(page->buildCsv(text));
        // Every heading is followed by a semicolon, the last one included. The two phone calls are
        // listed as rows, yet add no line to the text.
        EXPECT_EQ(text, "Date;Time;Code;Type;Description;Zone/User;Area;\n") << c.name;
        page->Destroy();
    }
}

TEST_F(EventsCsvTest, FailuresAreShownAndCancelWritesNothing)
{
    addSiteEvents();
    makePage(EventLogCompact);
    {
        DialogScript dialogs;
        dialogs.press(wxID_CANCEL);
        press("Export");
        EXPECT_EQ(dialogs.seen().size(), 1u);
        EXPECT_TRUE(fs::is_empty(fs::path(tempFile("x")).parent_path()));
    }
    // A folder that takes no new file, not even from root: the chooser
    // returns the name typed there (nothing in it completes the name), the
    // program adds the extension and cannot create the file.
    ASSERT_TRUE(fs::is_directory("/proc"));
    std::vector<SeenDialog> seen = exportTo("/proc/kestrin-events");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].title, "Error");
    EXPECT_EQ(seen[1].message, "I couldn't open file for write: \n/proc/kestrin-events.csv");
    EXPECT_EQ(page->getLastError(), seen[1].message);

    // A file that cannot take the whole text (a full disk, a quota) is a
    // failure too, not an export reported as done, and the file it would
    // have replaced keeps its old contents.
    const std::string old = tempFile("old.csv");
    const std::string oldText = "Date;Time;Code;\n01/01/26;10:00:00;1130;\n";
    std::ofstream(old) << oldText;
    {
        DialogScript dialogs;
        // The answers go to the chooser, the overwrite question and the error message, in that
        // order.
        dialogs.pickFile(old).press(wxID_YES).press(wxID_OK);
        {
            // The inner block keeps the limit to the export alone, so that it does not affect the
            // checks and files that follow.
            FileSizeLimit limit;
            press("Export");
        }
        ASSERT_EQ(dialogs.seen().size(), 3u);
        EXPECT_EQ(dialogs.seen()[1].message, "File '" + old + "' already exists, do you really want to overwrite it?");
        EXPECT_EQ(dialogs.seen()[2].title, "Error");
        EXPECT_EQ(dialogs.seen()[2].message, "I couldn't write the whole file: \n" + old);
    }
    EXPECT_EQ(readBytes(old), oldText);
    // Exactly one entry, old.csv itself: a failed export must not leave a partial or temporary
    // file beside it. This is counted before the FIFO is made in the same folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(old).parent_path()), fs::directory_iterator()), 1);

    // Nothing but a regular file is written: a FIFO would hold the export
    // until something read it, a device is no file to keep.
    Fifo fifo(tempFile("fifo.csv"));
    ASSERT_TRUE(fifo.isMade());
    for (const std::string& path : {fifo.getPath(), std::string("/dev/full")}) {
        // Called directly, without the button, so no dialog needs an answer. The message is the
        // one for opening, not for writing, so the path is refused before any text is sent to it.
        EXPECT_FALSE(page->writeCsv(path));
        EXPECT_EQ(page->getLastError(), "I couldn't open file for write: \n" + path);
    }
    EXPECT_FALSE(fifo.waitedOn());
    EXPECT_EQ(events.getCount(), 5);
}

// The program as it starts: a write past the process's file-size limit
// fails like any other, where it used to end the program (SIGXFSZ) with
// everything unsaved. The limit is set in a child process of its own.
TEST_F(EventsCsvTest, AnExportPastTheFileSizeLimitFailsAndTheProgramGoesOn)
{
    addSiteEvents();
    makePage(EventLogCompact);
    const std::string old = tempFile("old.csv");
    const std::string oldText = "Date;Time;Code;\n01/01/26;10:00:00;1130;\n";
    std::ofstream(old) << oldText;
    // Empties the stdio buffers before the fork. Otherwise the child would hold a copy of any
    // output still waiting and could print it a second time.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // By default SIGXFSZ ends a process that writes past its limit. Once it is ignored, the
        // write fails with an error that writeCsv can report. Done in the child, this leaves the
        // signal handling of the test process alone.
        MyApp::ignoreFileSizeSignal();
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. The hard limit keeps the value that getrlimit has just
        // read.
        limit.rlim_cur = FileSizeLimit::Bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // A failed gtest check in the child would not reach the parent, so the result travels as
        // the exit code, 0 for a refused write with the right message. _exit then ends the child
        // without running the destructors and exit handlers copied from the test process.
        const bool refused = !page->writeCsv(old) && page->getLastError() == "I couldn't write the whole file: \n" + old;
        ::_exit(refused ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked apart from the exit code, so that a child ended by a signal gives a different
    // message from one whose export wrongly reported success.
    EXPECT_FALSE(WIFSIGNALED(status)) << "the export ended the program with signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the export did not report the failed write";
    EXPECT_EQ(readBytes(old), oldText);
}

// The monitoring pages stacked as the editing page stacks them, in a window
// of their own: the extended event list newest first with every control
// whole beside it, two measure rows and the wireless grid. The picture is
// saved under tests/screenshots/ for looking at the layout.
TEST_F(EventsCsvTest, StackedMonitoringPagesShowTheirContentWholeInTheWindow)
{
    addSiteEvents();
    addEvent("1570", 6, 1, "1234", "03/02/26", "07:00:00");
    CMesura output;
    output.setType(MeasureOutput);
    output.setDescr("Output 1");
    output.setRaw(1);
    CMesura battery;
    battery.setType(MeasureMonitor);
    battery.setDescr("Battery");
    battery.setUnits("V");
    CEstat state(2);
    state.setWirelessCount(6);
    const std::uint8_t flags[] = {0x3F, 0x02, 0x10, 0x00};
    state.setWirelessFlags(flags, sizeof flags);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The event page and the wireless grid have proportion 1 and share the height that is left
    // over. The measure rows have 0 and keep the height they ask for.
    sizer->Add(makePage(EventLogContactIdExtended), 1, wxEXPAND | wxALL, 5);
    std::vector<CPanelMesura*> measureRows;
    for (CMesura* measure : {&output, &battery}) {
        auto* row = new CPanelMesura(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                     "scrolledWindow");
        row->setMesura(measure);
        sizer->Add(row, 0, wxEXPAND | wxALL, 5);
        measureRows.push_back(row);
    }
    auto* wireless = new CPanelVR(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                  "scrolledWindow");
    wireless->setState(&state);
    sizer->Add(wireless, 1, wxEXPAND | wxALL, 5);
    window->SetSizer(sizer);
    // A fixed size, so that the picture and the checks below always work with the same space.
    window->SetSize(0, 0, 900, 640);
    window->SetBackgroundColour(*wxWHITE);
    window->Show();
    // Positions and sizes mean something only after the sizer has placed the pages, so all the
    // geometry checks come after this.
    window->Layout();
    EXPECT_FALSE(saveScreenshot(window, "monitoring-pages.png").empty());

    EXPECT_EQ(headings().size(), 10u);
    ASSERT_GE(rows(), 5);
    // The bypass was added last, so it is the top row.
    EXPECT_EQ(cell(0, 0), "03/02/26");
    EXPECT_EQ(cell(0, 2), "1570");
    // Every control of the event page at its full width, inside the window.
    const wxRect client(window->GetClientSize());
    for (wxWindow* child : page->GetChildren()) {
        if (!child->IsShown()) {
            continue;
        }
        // A child's own position is relative to the page, not to the window. Going through screen
        // coordinates puts it in the same system as the client area.
        const wxRect placed(window->ScreenToClient(child->GetScreenPosition()), child->GetSize());
        EXPECT_TRUE(client.Contains(placed)) << toStd(child->GetLabel());
        // The list is left out of the width check because it can scroll its columns. For the other
        // controls, a width below the minimum would mean a label cut off.
        if (dynamic_cast<wxListCtrl*>(child) == nullptr) {
            EXPECT_GE(placed.width, child->GetEffectiveMinSize().GetWidth()) << toStd(child->GetLabel());
        }
    }
    EXPECT_EQ(toStd(measureRows[0]->getDescrLabel()->GetLabel()), "Output 1");
    EXPECT_EQ(toStd(measureRows[1]->getDescrLabel()->GetLabel()), "Battery");
    for (CPanelMesura* row : measureRows) {
        EXPECT_TRUE(client.Contains(wxRect(window->ScreenToClient(row->GetScreenPosition()), row->GetSize())));
    }
    ASSERT_NE(wireless->getGrid(), nullptr);
    EXPECT_TRUE(client.Contains(
        wxRect(window->ScreenToClient(wireless->GetScreenPosition()), wireless->GetSize())));
}

} // namespace
