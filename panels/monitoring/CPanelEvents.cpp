/*
 * Shows an event log as a filtered list and exports the filtered events to a semicolon-separated
 * file. Binding the log with setEvents builds the controls and fills the list at once, so the
 * names have to be set before it. Each filter box copies its state into a flag of the page and
 * refills the list; chosenEvents reads those flags for both the screen and the export, so the two
 * agree except that the export leaves phone calls out. The log's format decides how many columns
 * there are, whether the subscriber filter exists and whether names follow the numbers. The page
 * borrows the log: it changes only its receive-all flag and, on request, clears it.
 */
#include "panels/monitoring/CPanelEvents.h"

#include "panels/toolkit/Text1252.h"
#include "document/TextFile.h"
#include "model/CEvent.h"
#include "model/CEvents.h"
#include "model/Helpers.h"
#include "panels/monitoring/AliasNames.h"
#include "panels/toolkit/ChosenFile.h"
#include "panels/programming/PanelGeometry.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/wrapsizer.h>

const wxSize CPanelEvents::DefaultSize(300, 150);

namespace {

// These ids have to stay above the event table: statics in one source file are initialised in
// order, and the table copies the id values when it is set up.
const wxWindowID ID_SHOW_ALARMS = wxNewId();
const wxWindowID ID_SHOW_FAILURES = wxNewId();
const wxWindowID ID_SHOW_ONOFF = wxNewId();
const wxWindowID ID_SHOW_SUPERVISORY = wxNewId();
const wxWindowID ID_SHOW_TESTS = wxNewId();
const wxWindowID ID_SHOW_BYPASSES = wxNewId();
const wxWindowID ID_INVERT_ORDER = wxNewId();
const wxWindowID ID_RECEIVE_ALL = wxNewId();
const wxWindowID ID_SHOW_PHONE_CALLS = wxNewId();
const wxWindowID ID_FILTER_SUBSCRIBER = wxNewId();
const wxWindowID ID_EXPORT = wxNewId();
const wxWindowID ID_CLEAR = wxNewId();

// Columns of the list and of the CSV file, in order; the log format decides
// how many of them are present.
enum Column {
    // The values serve as column indexes in the list and as indexes into Headings, so a new column
    // needs its heading at the same place. Formats drop columns from the end only, which is why a
    // comparison with the column count tells whether a column is present.
    ColDate,
    ColTime,
    ColCode,
    ColType,
    ColDescription,
    ColZoneUser,
    ColArea,
    ColSubscriber,
    ColReceiverLine,
    ColReceiverNumber,
};
const char* const Headings[] = {
    "Date", "Time", "Code", "Type", "Description", "Zone/User", "Area",
    "Subscriber", "Receiver Line", "Receiver Number",
};

// Counts are the last column's index plus one: the extended format gets 10 columns, the plain
// contact id format 8, ending at Subscriber, and any other format 7, ending at Area.
int columnCount(int format)
{
    switch (format) {
    case EventLogContactIdExtended:
        return ColReceiverNumber + 1;
    case EventLogContactId:
        return ColSubscriber + 1;
    default:
        return ColArea + 1;
    }
}

// Red, green and blue of the rows of new alarms.
constexpr unsigned char NewAlarmColour[] = {255, 187, 187};

const char* const ReceiveAllQuestion =
    "If you check this you may receive erroneous and repeated events.\n"
    " Are you sure you want to check this option?";

const char* const WriteFailedText = "I couldn't write the whole file: \n";

const char* const ExportedMessage =
    "Events list succesfully exported.\n"
    " After that, we recommend to clear the events list\n"
    " in order to avoid too big installation files.";

} // namespace

wxBEGIN_EVENT_TABLE(CPanelEvents, wxPanel)
    EVT_CHECKBOX(ID_SHOW_ALARMS, CPanelEvents::onShowAlarms)
    EVT_CHECKBOX(ID_SHOW_FAILURES, CPanelEvents::onShowFailures)
    EVT_CHECKBOX(ID_SHOW_ONOFF, CPanelEvents::onShowOnOff)
    EVT_CHECKBOX(ID_SHOW_SUPERVISORY, CPanelEvents::onShowSupervisory)
    EVT_CHECKBOX(ID_SHOW_TESTS, CPanelEvents::onShowTests)
    EVT_CHECKBOX(ID_SHOW_BYPASSES, CPanelEvents::onShowBypasses)
    EVT_CHECKBOX(ID_INVERT_ORDER, CPanelEvents::onInvertOrder)
    EVT_CHECKBOX(ID_RECEIVE_ALL, CPanelEvents::onReceiveAll)
    EVT_CHECKBOX(ID_SHOW_PHONE_CALLS, CPanelEvents::onShowPhoneCalls)
    EVT_CHECKBOX(ID_FILTER_SUBSCRIBER, CPanelEvents::onFilterBySubscriber)
    EVT_BUTTON(ID_EXPORT, CPanelEvents::onExport)
    EVT_BUTTON(ID_CLEAR, CPanelEvents::onClear)
wxEND_EVENT_TABLE()

CPanelEvents::CPanelEvents(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxPanel(parent, id, PanelGeometry::position(pos), PanelGeometry::size(size, DefaultSize), style, name)
{
    // Left empty here, since the controls depend on the log's format; build fills it once a log is
    // bound.
    sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
}

CPanelEvents::~CPanelEvents()
{
    // Deleting a child window takes it out of its parent's list of children, so the base
    // destructor doesn't delete it a second time. The log is not owned and is merely forgotten.
    delete list;
    list = nullptr;
    events = nullptr;
}

bool CPanelEvents::setNames(CGrup* zones, CGrup* areas, CGrup* users)
{
    // The word passed with each group is the label for that kind of name. Nothing is redrawn here,
    // so names set after the build appear at the next refill.
    AliasNames::fill(zoneNames, zones, "Zone");
    AliasNames::fill(areaNames, areas, "Area");
    AliasNames::fill(userNames, users, "User");
    return true;
}

bool CPanelEvents::setEvents(CEvents* eventList)
{
    // The pointer is kept, not copied, so the log has to outlive its use by this page. A null log
    // builds nothing.
    events = eventList;
    build();
    return true;
}

bool CPanelEvents::showValues()
{
    if (events == nullptr) {
        return false;
    }
    // Rebuilds the rows from the log as it stands now, so events added since the last fill appear.
    // The filter flags are kept.
    fillList();
    return true;
}

// Creates the controls, arranges them and fills the list last, when the boxes and the subscriber
// field that the filtering may read exist.
void CPanelEvents::build()
{
    if (events == nullptr) {
        return;
    }
    list = new wxListCtrl(this, wxID_ANY, wxPoint(0, 0), wxSize(300, 150), wxLC_REPORT | wxLC_HRULES);
    auto* filterSizer = new wxBoxSizer(wxVERTICAL);
    // The controls go on in a line below the list and wrap onto the next
    // one where the page is narrower than the line: squeezed, the buttons
    // would be drawn as slivers.
    auto* controlSizer = new wxWrapSizer(wxHORIZONTAL);

    // Created in keyboard order.
    auto makeBox = [this](wxWindowID id, const char* label, bool value) {
        // SetValue sends no check box event, so setting the initial state doesn't trigger a refill
        // while the page is half built.
        auto* box = new wxCheckBox(this, id, label, wxDefaultPosition, wxDefaultSize, 0);
        box->SetValue(value);
        return box;
    };
    alarmsBox = makeBox(ID_SHOW_ALARMS, "Show Alarms", showAlarms);
    supervisoryBox = makeBox(ID_SHOW_SUPERVISORY, "Show Supervisory", showSupervisory);
    onOffBox = makeBox(ID_SHOW_ONOFF, "Show ON/OFF", showOnOff);
    failuresBox = makeBox(ID_SHOW_FAILURES, "Show Failures", showFailures);
    testsBox = makeBox(ID_SHOW_TESTS, "Show Tests", showTests);
    bypassesBox = makeBox(ID_SHOW_BYPASSES, "Show Bypasses", showBypasses);
    invertOrderBox = makeBox(ID_INVERT_ORDER, "Invert order", invertOrder);
    phoneCallsBox = makeBox(ID_SHOW_PHONE_CALLS, "Show Phone calls", showPhoneCalls);
    // This state lives in the log, not in the page, unlike the flags behind the other boxes.
    receiveAllBox = makeBox(ID_RECEIVE_ALL, "Receives all events in the memory", events->receiveAll);
    // Other formats get neither the box nor the text field, so code that uses these pointers has
    // to allow for null.
    if (events->getFormat() == EventLogContactIdExtended) {
        subscriberBox = makeBox(ID_FILTER_SUBSCRIBER, " Filter by subscriber code ", filterBySubscriber);
        subscriberText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(0, 30), wxSize(50, 20), 0);
    }
    auto* exportButton = new wxButton(this, ID_EXPORT, "Export", wxDefaultPosition, wxDefaultSize, 0);
    auto* clearButton = new wxButton(this, ID_CLEAR, "Clear", wxDefaultPosition, wxDefaultSize, 0);

    // The order on screen differs from the creation order above: Failures stands second here, but
    // the Tab key goes from Alarms to Supervisory.
    for (wxCheckBox* box : {alarmsBox, failuresBox, onOffBox, supervisoryBox, testsBox, bypassesBox, phoneCallsBox}) {
        filterSizer->Add(box, 0, 0, 0);
    }
    if (subscriberBox != nullptr) {
        filterSizer->Add(subscriberBox, 0, 0, 0);
        filterSizer->Add(subscriberText, 0, 0, 0);
    }
    controlSizer->Add(filterSizer, 0, 0, 0);
    controlSizer->Add(invertOrderBox, 0, 0, 0);
    controlSizer->Add(receiveAllBox, 0, wxLEFT | wxRIGHT, 5);
    controlSizer->Add(exportButton, 0, 0, 0);
    controlSizer->Add(clearButton, 0, 0, 0);

    // Proportion 1 gives the list all the spare height; the controls below take only what they
    // need.
    sizer->Add(list, 1, wxEXPAND, 0);
    sizer->Add(controlSizer, 0, wxEXPAND | wxALL, 5);
    sizer->Layout();
    fillList();
}

// An event passes if at least one of the kinds it reports has its box ticked. One that reports
// none of these kinds is never shown, even with every box ticked.
bool CPanelEvents::showsKind(const CEvent& event) const
{
    return (event.isAlarm() && showAlarms) || (event.isOnOff() && showOnOff) ||
           (event.isSupervisory() && showSupervisory) || (event.isTest() && showTests) ||
           (event.isBypass() && showBypasses) || (event.isFailure() && showFailures) ||
           (event.isPhoneCall() && showPhoneCalls);
}

// Picks the events to show or export, in display order. The pointers still belong to the log, so
// the result must be used before the log is cleared or changed.
std::vector<CEvent*> CPanelEvents::chosenEvents(bool withPhoneCalls) const
{
    std::vector<CEvent*> chosen;
    const int n = events->getCount();
    // The flag counts only in the extended format, the one for which the subscriber field is
    // created.
    const bool bySubscriber = events->getFormat() == EventLogContactIdExtended && filterBySubscriber;
    // A subscriber code holding a character no event can hold matches none.
    std::string subscriber;
    // The conversion runs only when the filter is on and the field exists. The match is exact, so
    // an empty field selects just the events whose account is empty.
    const bool matchable = !bySubscriber || subscriberText == nullptr ||
                           toStdChecked(subscriberText->GetValue(), subscriber);
    for (int j = 0; j < n; ++j) {
        // Downloads append, so the list's end is the newest event.
        CEvent* event = events->getEvent(invertOrder ? j : n - 1 - j);
        // Skipping an empty slot here lets the callers use every returned pointer without a test.
        if (event == nullptr) {
            continue;
        }
        if (bySubscriber && (!matchable || event->getAccount() != subscriber)) {
            continue;
        }
        // A phone call needs both its box ticked and the caller's consent; the export refuses them
        // whatever the box says.
        if (!showsKind(*event) || (event->isPhoneCall() && !withPhoneCalls)) {
            continue;
        }
        chosen.push_back(event);
    }
    return chosen;
}

// Names are stored from index 0 while numbers start at 1: number 5 gives "5 : " followed by
// names[4]. Zero, which has no name, is shown alone.
std::string CPanelEvents::numberWithName(int number, const AliasNames::Table& names) const
{
    std::string text = intToString(number);
    // The extended log reports numbers beyond the installer's names; a
    // number past the name table is shown alone.
    if (events->getFormat() != EventLogContactIdExtended && number > 0 && number <= NameCount) {
        text += " : " + names[number - 1];
    }
    return text;
}

void CPanelEvents::fillList()
{
    if (list == nullptr || events == nullptr) {
        return;
    }
    // ClearAll removes the columns as well as the rows, so the columns are inserted again below
    // and follow the log's current format.
    list->ClearAll();
    const int format = events->getFormat();
    const int columns = columnCount(format);
    for (int c = 0; c < columns; ++c) {
        list->InsertColumn(c, Headings[c], wxLIST_FORMAT_LEFT, -1);
    }

    // Rows are counted separately from log positions, because filtered events leave no gaps in the
    // list.
    long row = 0;
    for (CEvent* event : chosenEvents(true)) {
        // InsertItem creates the row and sets its first column, the date; the SetItem calls that
        // follow need the row to exist.
        list->InsertItem(row, toWx(event->getDate()));
        list->SetItemData(row, row);
        if (event->isNewAlarm() == 1) {
            list->SetItemBackgroundColour(row, wxColour(NewAlarmColour[0], NewAlarmColour[1], NewAlarmColour[2]));
        }
        list->SetItem(row, ColTime, toWx(event->getTime()));
        list->SetItem(row, ColCode, toWx(event->getContactId()));
        // A phone call's number is shown without a name and its area cell stays empty, since
        // neither is looked up in the name tables.
        if (event->isPhoneCall()) {
            list->SetItem(row, ColType, "Phone Call");
            list->SetItem(row, ColDescription, toWx(event->getPhoneCallText()));
            list->SetItem(row, ColZoneUser, toWx(intToString(event->getZone())));
        } else {
            list->SetItem(row, ColType, toWx(event->getTypeText()));
            list->SetItem(row, ColDescription, toWx(event->getDescr()));
            // For arming and disarming events the number means a user, for the others a zone, so
            // the name table has to be chosen per event.
            const auto& names = event->isOnOff() ? userNames : zoneNames;
            list->SetItem(row, ColZoneUser, toWx(numberWithName(event->getZone(), names)));
            list->SetItem(row, ColArea, toWx(numberWithName(event->getArea(), areaNames)));
        }
        if (columns > ColSubscriber) {
            list->SetItem(row, ColSubscriber, toWx(event->getAccount()));
        }
        if (columns > ColReceiverNumber) {
            list->SetItem(row, ColReceiverLine, toWx(intToString(event->getLine())));
            list->SetItem(row, ColReceiverNumber, toWx(intToString(event->getNumber())));
        }
        ++row;
    }

    // Widths are set after the rows are in, because wxLIST_AUTOSIZE measures the text already
    // present. The test is on the whole log, not on the rows that passed the filters.
    if (events->getCount() != 0) {
        list->SetColumnWidth(ColDate, wxLIST_AUTOSIZE);
        list->SetColumnWidth(ColTime, wxLIST_AUTOSIZE);
        list->SetColumnWidth(ColDescription, wxLIST_AUTOSIZE);
        list->SetColumnWidth(ColZoneUser, wxLIST_AUTOSIZE_USEHEADER);
        list->SetColumnWidth(ColArea, wxLIST_AUTOSIZE_USEHEADER);
        if (columns > ColSubscriber) {
            list->SetColumnWidth(ColSubscriber, wxLIST_AUTOSIZE_USEHEADER);
        }
    }
}

// Appends to the text it is given, so the caller passes an empty one. Every field, the last
// included, ends with a semicolon, and headings and rows follow the same column count. Without a
// log the result is the heading line of the compact format, and that still counts as success.
bool CPanelEvents::buildCsv(std::string& out)
{
    const int columns = columnCount(events != nullptr ? events->getFormat() : EventLogCompact);
    for (int c = 0; c < columns; ++c) {
        out += Headings[c];
        out += ';';
    }
    out += '\n';
    if (events == nullptr) {
        return true;
    }
    for (CEvent* event : chosenEvents(false)) {
        out += event->getDate() + ';';
        out += event->getTime() + ';';
        out += event->getContactId() + ';';
        out += event->getTypeText() + ';';
        // The description alone is quoted, so that a semicolon inside it doesn't start a new
        // column.
        out += '"' + event->getDescr() + "\";";
        // Zone and area go out as bare numbers, without the names the list adds to them.
        out += intToString(event->getZone()) + ';';
        out += intToString(event->getArea()) + ';';
        if (columns > ColSubscriber) {
            out += event->getAccount() + ';';
        }
        if (columns > ColReceiverNumber) {
            out += intToString(event->getLine()) + ';';
            out += intToString(event->getNumber()) + ';';
        }
        out += '\n';
    }
    return true;
}

bool CPanelEvents::writeCsv(const std::string& path)
{
    // The whole text is built in memory before the file is touched. On failure the reason is left
    // in lastError, which onExport shows.
    std::string text;
    buildCsv(text);
    // Written as installations are saved: an export that fails part way (a
    // full disk, a quota) leaves the file it would have replaced as it was.
    return TextFile::writeAtomic(path, text, lastError, WriteFailedText);
}

// The flag is a member passed by reference, so one routine serves all the filter boxes. Without a
// box the flag keeps its value and the list is still refilled.
void CPanelEvents::takeFilter(bool& flag, const wxCheckBox* box)
{
    if (box != nullptr) {
        flag = box->GetValue();
    }
    fillList();
}

void CPanelEvents::onShowAlarms(wxCommandEvent&) { takeFilter(showAlarms, alarmsBox); }
void CPanelEvents::onShowFailures(wxCommandEvent&) { takeFilter(showFailures, failuresBox); }
void CPanelEvents::onShowOnOff(wxCommandEvent&) { takeFilter(showOnOff, onOffBox); }
void CPanelEvents::onShowSupervisory(wxCommandEvent&) { takeFilter(showSupervisory, supervisoryBox); }
void CPanelEvents::onShowTests(wxCommandEvent&) { takeFilter(showTests, testsBox); }
void CPanelEvents::onShowBypasses(wxCommandEvent&) { takeFilter(showBypasses, bypassesBox); }
void CPanelEvents::onInvertOrder(wxCommandEvent&) { takeFilter(invertOrder, invertOrderBox); }
void CPanelEvents::onShowPhoneCalls(wxCommandEvent&) { takeFilter(showPhoneCalls, phoneCallsBox); }
void CPanelEvents::onFilterBySubscriber(wxCommandEvent&) { takeFilter(filterBySubscriber, subscriberBox); }

void CPanelEvents::onReceiveAll(wxCommandEvent&)
{
    if (events == nullptr || receiveAllBox == nullptr) {
        return;
    }
    // The flag is set before the question and taken back if the answer is no. Turning the option
    // off needs no confirmation, and the list isn't refilled, as no filter reads this flag.
    events->receiveAll = receiveAllBox->GetValue();
    if (!events->receiveAll) {
        return;
    }
    // Reading the whole ring brings back slots the panel has overwritten in
    // part, and events already downloaded.
    if (wxMessageBox(ReceiveAllQuestion, "Confirm", wxYES_NO | wxICON_QUESTION, nullptr) == wxNO) {
        events->receiveAll = false;
        // Setting the box from code sends no event, so this doesn't call the handler again.
        receiveAllBox->SetValue(false);
    }
}

void CPanelEvents::onClear(wxCommandEvent&)
{
    if (events == nullptr) {
        return;
    }
    // wxNO_DEFAULT puts the focus on No, so pressing Enter by reflex keeps the events.
    wxMessageDialog question(this, "Are you soure you want to clear the events list?", "Clear",
                             wxYES_NO | wxNO_DEFAULT);
    if (question.ShowModal() != wxID_YES) {
        return;
    }
    events->clear();
    // Clearing also ends a whole-memory download; the box says so.
    if (receiveAllBox != nullptr) {
        receiveAllBox->SetValue(events->receiveAll);
    }
    // The rows still show the events just cleared until this refill.
    fillList();
}

void CPanelEvents::onExport(wxCommandEvent&)
{
    std::string path;
    {
        // The inner block destroys the dialog before the file is written. Cancelling, or a name
        // that ChosenFile::take turns down, ends the export with nothing written.
        wxFileDialog dialog(this, "Choose a name for events exported CSV file", wxEmptyString, wxEmptyString,
                            "*.csv", wxFD_SAVE, wxDefaultPosition);
        if (dialog.ShowModal() != wxID_OK || !ChosenFile::take(dialog, path)) {
            return;
        }
    }
    SetCursor(wxCursor(wxCURSOR_WAIT));
    const bool written = writeCsv(path);
    // The null cursor gives the page its default pointer back, and does so before either message
    // box opens.
    SetCursor(wxNullCursor);
    if (written) {
        wxMessageBox(wxGetTranslation(ExportedMessage), wxGetTranslation("Information"), wxOK | wxCENTRE, nullptr);
    } else {
        wxMessageBox(toWx(lastError), wxGetTranslation("Error"), wxOK | wxCENTRE, nullptr);
    }
}
