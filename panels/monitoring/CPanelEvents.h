#pragma once
// The "Events" page: the events downloaded from a component's panel in a
// report list, newest first unless the order is inverted, with check boxes
// that choose the event kinds shown, a subscriber filter for the extended
// Contact ID log, the switch that makes the next download read the panel's
// whole event memory, and the buttons that export the list as CSV and clear
// it. The page only shows and filters; the list belongs to the component.

#include "panels/monitoring/AliasNames.h"

#include <wx/panel.h>

#include <array>
#include <string>
#include <vector>

class CEvent;
class CEvents;
class CGrup;
class wxBoxSizer;
class wxCheckBox;
class wxCommandEvent;
class wxListCtrl;
class wxTextCtrl;

class CPanelEvents : public wxPanel {
public:
    static const wxSize DefaultSize;
    // Names held per kind (zones, areas, users).
    static constexpr int NameCount = AliasNames::Count;

    CPanelEvents(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                 const wxString& name = wxPanelNameStr);
    ~CPanelEvents() override;

    // The installer's names of zones, areas and users; a null group gives
    // "Zone 1", "Area 1", "User 1" and so on.
    bool setNames(CGrup* zones, CGrup* areas, CGrup* users);
    // Binds the event list (lent by the component) and builds the page.
    bool setEvents(CEvents* eventList);
    CEvents* getEvents() const { return events; }

    // Refills the list from the event list; false without one.
    bool showValues();
    // Nothing to write back; false without an event list.
    bool readValues() { return events != nullptr; }

    // Writes the exported events to a CSV file; false, with the reason in
    // the last error, when the file cannot be written.
    bool writeCsv(const std::string& path);
    // Appends the CSV text: the heading line, then one line per exported
    // event in the list's order and under its filters. Always true.
    bool buildCsv(std::string& out);
    const std::string& getLastError() const { return lastError; }

    wxListCtrl* getList() const { return list; }
    wxTextCtrl* getSubscriberText() const { return subscriberText; }
    const std::string& getZoneName(int i) const { return zoneNames[i]; }
    const std::string& getAreaName(int i) const { return areaNames[i]; }
    const std::string& getUserName(int i) const { return userNames[i]; }

private:
    void build();
    void fillList();
    // The events the list shows (phone calls included) or the file holds
    // (phone calls left out), in the list's order.
    std::vector<CEvent*> chosenEvents(bool withPhoneCalls) const;
    bool showsKind(const CEvent& event) const;
    // "n" or "n : name"; the name only where the log format carries numbers
    // the installer has named.
    std::string numberWithName(int number, const AliasNames::Table& names) const;

    void onShowAlarms(wxCommandEvent& event);
    void onShowFailures(wxCommandEvent& event);
    void onShowOnOff(wxCommandEvent& event);
    void onShowSupervisory(wxCommandEvent& event);
    void onShowTests(wxCommandEvent& event);
    void onShowBypasses(wxCommandEvent& event);
    void onInvertOrder(wxCommandEvent& event);
    void onShowPhoneCalls(wxCommandEvent& event);
    void onFilterBySubscriber(wxCommandEvent& event);
    void onReceiveAll(wxCommandEvent& event);
    void onExport(wxCommandEvent& event);
    void onClear(wxCommandEvent& event);
    // Flag := the box's value, then the list is refilled.
    void takeFilter(bool& flag, const wxCheckBox* box);

    std::string lastError;
    wxListCtrl* list = nullptr;
    wxBoxSizer* sizer = nullptr;
    CEvents* events = nullptr;
    AliasNames::Table zoneNames;
    AliasNames::Table areaNames;
    AliasNames::Table userNames;
    bool showAlarms = true;
    bool showOnOff = true;
    bool showFailures = true;
    bool showTests = true;
    bool showSupervisory = true;
    bool showBypasses = true;
    bool showPhoneCalls = true;
    bool filterBySubscriber = false;
    bool invertOrder = false;
    wxCheckBox* alarmsBox = nullptr;
    wxCheckBox* onOffBox = nullptr;
    wxCheckBox* failuresBox = nullptr;
    wxCheckBox* supervisoryBox = nullptr;
    wxCheckBox* testsBox = nullptr;
    wxCheckBox* bypassesBox = nullptr;
    wxCheckBox* invertOrderBox = nullptr;
    wxCheckBox* receiveAllBox = nullptr;
    wxCheckBox* phoneCallsBox = nullptr;
    wxCheckBox* subscriberBox = nullptr;
    wxTextCtrl* subscriberText = nullptr;

    wxDECLARE_EVENT_TABLE();
};
