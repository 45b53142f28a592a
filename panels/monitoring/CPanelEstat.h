#pragma once
// The live state page of one component: the panel clock, the zones with
// their state, the areas armed or disarmed, the outputs and relays, the eight
// panel warnings and the radio coverage, and the buttons that command them.
// The page reads the component's state record and never writes it; the
// controller reads the panel and the page shows what it read, after each of
// its own commands and at every redraw of the editing page.

#include "panels/monitoring/AliasNames.h"

#include <wx/panel.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

class CEstat;
class CGestor;
class CGrup;
class wxBoxSizer;
class wxCheckListBox;
class wxCommandEvent;
class wxListCtrl;
class wxStaticBitmap;
class wxStaticText;
class wxSizeEvent;
class WrapInView;

// The page's buttons.
extern const wxWindowID ID_STATE_SYNCHRONIZE;
extern const wxWindowID ID_STATE_CHANGE;
extern const wxWindowID ID_STATE_ZONES_BYPASS;
extern const wxWindowID ID_STATE_ZONES_ENABLE;
extern const wxWindowID ID_STATE_AREAS_ARM;
extern const wxWindowID ID_STATE_AREAS_DISARM;
extern const wxWindowID ID_STATE_OUTPUTS_ENABLE;
extern const wxWindowID ID_STATE_OUTPUTS_DISABLE;
extern const wxWindowID ID_STATE_PHONE_TEST;

class CPanelEstat : public wxPanel {
public:
    static const wxSize DefaultSize;
    static constexpr int WarningCount = 8;
    static constexpr int CoverBarCount = 4;
    // Six clock bytes: hour, minute, second, day, month, year - 2000.
    static constexpr int ClockBytes = 6;

    CPanelEstat(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                const wxString& name = wxPanelNameStr);
    ~CPanelEstat() override;

    // The installer's names from the alias groups (any may be null: the
    // kind's word and number then). Before setState: the build shows them.
    bool setNames(CGrup* zones, CGrup* areas, CGrup* outputs);
    // Binds the record (lent by its component) and builds the controls.
    bool setState(CEstat* record);
    CEstat* getState() const { return state; }
    // The controller the buttons command; set after the build.
    void setGestor(CGestor* controller) { gestor = controller; }
    CGestor* getGestor() const { return gestor; }

    // Lays the page out with the warnings' lines no wider than the part of
    // the page in view.
    bool Layout() override;

    // Controls := the record; false without a record.
    bool showValues();
    // Nothing to write back: true while a record is bound.
    bool readValues();

    // Name of zone, area or output i (empty past the tables); relay r is
    // output outputCount + r.
    std::string getZoneName(int i) const;
    std::string getAreaName(int i) const;
    std::string getOutputName(int i) const;

    wxListCtrl* getZoneList() const { return zoneList; }
    wxCheckListBox* getAreaList() const { return areaList; }
    wxCheckListBox* getOutputList() const { return outputList; }
    wxStaticText* getTimeText() const { return timeText; }
    wxStaticText* getDateText() const { return dateText; }
    wxStaticText* getCoverText() const { return coverText; }
    wxStaticText* getWarningText(int bit) const;
    wxStaticBitmap* getWarningIcon(int bit) const;
    wxStaticBitmap* getCoverBar(int i) const;

    // Switches every ticked output and relay on or off.
    void sendOutputs(bool on);
    // Sets the panel clock from six clock bytes, or from the computer's
    // clock when given none.
    void sendDateTime(const unsigned char* clock);

private:
    void build();
    void buildClockOnly();
    void buildFull();
    // Clock icon, time, date icon, date and the two clock buttons.
    wxBoxSizer* makeClockRow(wxWindow* clockIcon, wxWindow* dateIcon, wxWindow* synchronize, wxWindow* change);
    void fillZoneList();
    wxStaticText* makeCaption(const wxString& label);
    wxStaticText* makeClockText();
    wxStaticBitmap* makeIcon(const char* file);
    // Shows a failed controller call's text in the error box.
    void showError();
    // True, with the busy text shown, while a controller operation runs.
    bool refuseWhileBusy();
    // Bypass (true) or enable the selected zones; arm or disarm the ticked
    // areas.
    void sendZones(bool bypass);
    void sendAreas(bool arm);
    // One command under the page's own dialog, then the state read back:
    // the phone test and the clock.
    void sendLent(const std::function<bool()>& command);
    // From the warnings' left edge to the right edge of the window the page
    // is shown in, with the page scrolled to its left edge.
    int warningWidthInView() const;
    void onViewSized(wxSizeEvent& event);

    void onSynchronize(wxCommandEvent& event);
    void onChangeDateTime(wxCommandEvent& event);
    void onZonesBypass(wxCommandEvent& event);
    void onZonesEnable(wxCommandEvent& event);
    void onAreasArm(wxCommandEvent& event);
    void onAreasDisarm(wxCommandEvent& event);
    void onOutputsEnable(wxCommandEvent& event);
    void onOutputsDisable(wxCommandEvent& event);
    void onPhoneTest(wxCommandEvent& event);

    CEstat* state = nullptr;
    wxCheckListBox* areaList = nullptr;
    wxCheckListBox* outputList = nullptr;
    wxListCtrl* zoneList = nullptr;
    std::array<wxStaticText*, WarningCount> warningTexts{};
    wxStaticText* timeText = nullptr;
    wxStaticText* dateText = nullptr;
    wxStaticText* coverText = nullptr;
    std::array<wxStaticBitmap*, WarningCount> warningIcons{};
    std::array<wxStaticBitmap*, CoverBarCount> coverBars{};
    wxBoxSizer* contentSizer = nullptr;
    WrapInView* warningFlow = nullptr;
    CGestor* gestor = nullptr;
    AliasNames::Table zoneNames;
    AliasNames::Table areaNames;
    AliasNames::Table outputNames;

    wxDECLARE_EVENT_TABLE();
};
