#include "panels/monitoring/CPanelEstat.h"

#include "panels/toolkit/ImageFile.h"
#include "panels/toolkit/Text1252.h"
#include "panels/toolkit/TypedText.h"
#include "controller/CGestor.h"
#include "controller/ControllerTexts.h"
#include "model/CEstat.h"
#include "model/CMesura.h"
#include "model/Helpers.h"
#include "panels/monitoring/CLentProgress.h"
#include "panels/monitoring/WrapInView.h"
#include "panels/programming/PanelGeometry.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/scrolwin.h>

#include <cctype>

const wxWindowID ID_STATE_SYNCHRONIZE = wxNewId();
const wxWindowID ID_STATE_CHANGE = wxNewId();
const wxWindowID ID_STATE_ZONES_BYPASS = wxNewId();
const wxWindowID ID_STATE_ZONES_ENABLE = wxNewId();
const wxWindowID ID_STATE_AREAS_ARM = wxNewId();
const wxWindowID ID_STATE_AREAS_DISARM = wxNewId();
const wxWindowID ID_STATE_OUTPUTS_ENABLE = wxNewId();
const wxWindowID ID_STATE_OUTPUTS_DISABLE = wxNewId();
const wxWindowID ID_STATE_PHONE_TEST = wxNewId();

const wxSize CPanelEstat::DefaultSize(350, 30);

wxBEGIN_EVENT_TABLE(CPanelEstat, wxPanel)
    EVT_BUTTON(ID_STATE_SYNCHRONIZE, CPanelEstat::onSynchronize)
    EVT_BUTTON(ID_STATE_CHANGE, CPanelEstat::onChangeDateTime)
    EVT_BUTTON(ID_STATE_ZONES_BYPASS, CPanelEstat::onZonesBypass)
    EVT_BUTTON(ID_STATE_ZONES_ENABLE, CPanelEstat::onZonesEnable)
    EVT_BUTTON(ID_STATE_AREAS_ARM, CPanelEstat::onAreasArm)
    EVT_BUTTON(ID_STATE_AREAS_DISARM, CPanelEstat::onAreasDisarm)
    EVT_BUTTON(ID_STATE_OUTPUTS_ENABLE, CPanelEstat::onOutputsEnable)
    EVT_BUTTON(ID_STATE_OUTPUTS_DISABLE, CPanelEstat::onOutputsDisable)
    EVT_BUTTON(ID_STATE_PHONE_TEST, CPanelEstat::onPhoneTest)
wxEND_EVENT_TABLE()

namespace {

struct Warning {
    const char* icon;
    const char* text;
};

// Bit i of the panel status byte.
const Warning Warnings[CPanelEstat::WarningCount] = {
    {"icons/estat/prefire.png", "Fire pre-alarm"},
    {"icons/estat/timealarm.png", "Date/Time not set"},
    {"icons/estat/power.png", "No power supply"},
    {"icons/estat/nobattery.png", "Low battery"},
    {"icons/estat/warning.png", "Failures"},
    {"icons/estat/routein.png", "In route in"},
    {"icons/estat/routeout.png", "In route out"},
    {"icons/estat/memoryalarm.png", "Alarm memory"},
};

const char* const CoverIcon = "icons/estat/cover.png";
const char* const ClockIcon = "icons/estat/clock.png";
const char* const DateIcon = "icons/estat/date.png";
const char* const BypassIcon = "icons/estat/omit.png";
const char* const EnableIcon = "icons/estat/noomit.png";
const char* const ArmIcon = "icons/estat/armed.png";
const char* const DisarmIcon = "icons/estat/disarmed.png";

const char* const SendingText = "Sending...";
// Dialog maxima of the page's own series of calls.
constexpr int OutputsDialogMaximum = 13;
constexpr int ClockDialogMaximum = 4;
// One coverage bar per 20 points of level.
constexpr int CoverBarStep = 20;
// Room between two warnings on one line.
constexpr int WarningGap = 20;

const wxColour BypassedColour(238, 238, 238);
const wxColour AlarmColour(255, 170, 170);
const wxColour DetectingColour(255, 221, 170);
const wxColour FailureColour(204, 204, 255);

const char* const ClockPrompt = "Write date and time in this format:\n\n      hhmmssddmmyy\n\n*(yy = years after 2000)";
const char* const ClockCaption = "Set date and time";
const char* const BadClockText = "Bad date/time format";

// Largest value of each clock byte; day and month start at 1.
const int ClockLimits[CPanelEstat::ClockBytes] = {23, 59, 59, 31, 12, 99};

// A typed clock: twelve digits, two per byte, each byte within its range.
// Anything else is refused, so that no meaningless time reaches the panel.
bool parseClock(const std::string& typed, unsigned char clock[CPanelEstat::ClockBytes])
{
    if (typed.size() != 2 * CPanelEstat::ClockBytes)
        return false;
    for (char c : typed)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    for (int k = 0; k < CPanelEstat::ClockBytes; ++k) {
        const int value = (typed[2 * k] - '0') * 10 + (typed[2 * k + 1] - '0');
        const bool calendar = k == 3 || k == 4;
        if (value > ClockLimits[k] || (calendar && value == 0))
            return false;
        clock[k] = static_cast<unsigned char>(value);
    }
    return true;
}

wxFont textFont(int points)
{
    return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial");
}

// A PNG into a bitmap; a missing file, or one the picture reader will not
// decode, leaves the bitmap empty without a message.
wxBitmap loadBitmap(const char* file)
{
    const wxImage image = ImageFile::read(file, wxBITMAP_TYPE_PNG);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

// A PNG whose white is transparent.
wxImage loadIconImage(const char* file)
{
    wxImage image = ImageFile::read(file, wxBITMAP_TYPE_PNG);
    if (image.IsOk())
        image.SetMaskColour(255, 255, 255);
    return image;
}

wxBitmap iconBitmap(const wxImage& image)
{
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

// "Name: state", or "Name:" alone while this connection's panel has not
// reported the item: no state is shown that no panel said.
std::string itemRow(const std::string& name, bool reported, const std::string& word)
{
    return reported ? name + ": " + word : name + ":";
}

void showErrorBox(const std::string& text)
{
    wxMessageBox(toWx(text), "Error", wxOK | wxCENTRE);
}

} // namespace

CPanelEstat::CPanelEstat(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : wxPanel(parent, id, PanelGeometry::position(pos), PanelGeometry::size(size, DefaultSize), style, name)
{
    // The page keeps its own width and its window scrolls sideways over it:
    // a window narrowed past it leaves the page's size, and so its layout,
    // as they were, while the part in view shrinks.
    if (parent != nullptr)
        parent->Bind(wxEVT_SIZE, &CPanelEstat::onViewSized, this);
}

CPanelEstat::~CPanelEstat()
{
    if (GetParent() != nullptr)
        GetParent()->Unbind(wxEVT_SIZE, &CPanelEstat::onViewSized, this);
}

int CPanelEstat::warningWidthInView() const
{
    const wxWindow* view = GetParent();
    if (view == nullptr || warningFlow == nullptr)
        return 0;
    int left = GetPosition().x;
    if (const auto* scrolled = dynamic_cast<const wxScrolledWindow*>(view))
        left = scrolled->CalcUnscrolledPosition(GetPosition()).x;
    return view->GetClientSize().GetWidth() - left - warningFlow->GetPosition().x;
}

bool CPanelEstat::Layout()
{
    if (warningFlow == nullptr)
        return wxPanel::Layout();
    // The warnings' place on the page is known once it is laid out: a first
    // layout that moved it is done again with the width it leaves.
    bool done = false;
    for (int pass = 0; pass < 2; ++pass) {
        const int width = warningWidthInView();
        if (pass > 0 && width == warningFlow->getWidthLimit())
            break;
        warningFlow->setWidthLimit(width);
        done = wxPanel::Layout();
    }
    return done;
}

void CPanelEstat::onViewSized(wxSizeEvent& event)
{
    event.Skip();
    if (warningFlow != nullptr && warningFlow->getWidthLimit() != warningWidthInView()) {
        // The lines the warnings take set the page's least height, which
        // the window then lays out anew.
        InvalidateBestSize();
        Layout();
    }
}

bool CPanelEstat::setNames(CGrup* zones, CGrup* areas, CGrup* outputs)
{
    AliasNames::fill(zoneNames, zones, "Zone");
    AliasNames::fill(areaNames, areas, "Area");
    AliasNames::fill(outputNames, outputs, "Output");
    return true;
}

std::string CPanelEstat::getZoneName(int i) const
{
    return AliasNames::at(zoneNames, i);
}

std::string CPanelEstat::getAreaName(int i) const
{
    return AliasNames::at(areaNames, i);
}

std::string CPanelEstat::getOutputName(int i) const
{
    return AliasNames::at(outputNames, i);
}

bool CPanelEstat::setState(CEstat* record)
{
    state = record;
    build();
    return true;
}

wxStaticText* CPanelEstat::getWarningText(int bit) const
{
    return bit >= 0 && bit < WarningCount ? warningTexts[bit] : nullptr;
}

wxStaticBitmap* CPanelEstat::getWarningIcon(int bit) const
{
    return bit >= 0 && bit < WarningCount ? warningIcons[bit] : nullptr;
}

wxStaticBitmap* CPanelEstat::getCoverBar(int i) const
{
    return i >= 0 && i < CoverBarCount ? coverBars[i] : nullptr;
}

wxStaticText* CPanelEstat::makeCaption(const wxString& label)
{
    auto* caption = new wxStaticText(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0);
    caption->SetFont(textFont(11));
    return caption;
}

wxStaticText* CPanelEstat::makeClockText()
{
    auto* text = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    text->SetFont(textFont(12));
    return text;
}

wxStaticBitmap* CPanelEstat::makeIcon(const char* file)
{
    return new wxStaticBitmap(this, wxID_ANY, iconBitmap(loadIconImage(file)), wxDefaultPosition,
                              wxDefaultSize, 0);
}

void CPanelEstat::build()
{
    if (state == nullptr)
        return;
    if (state->hasGeneral())
        buildFull();
    else
        buildClockOnly();
    // The height the page is created with only places it; its least height
    // is what its rows need, so that the editing page scrolls over a page
    // taller than the window rather than squeeze the lists and the warnings
    // away. The editing page keeps its width too, and scrolls sideways over
    // it in a narrow window.
    SetMinSize(wxSize(GetMinSize().GetWidth(), wxDefaultCoord));
}

void CPanelEstat::buildClockOnly()
{
    timeText = makeClockText();
    dateText = makeClockText();
    auto* synchronize = new wxButton(this, ID_STATE_SYNCHRONIZE, "synchronize", wxDefaultPosition, wxDefaultSize, 0);
    auto* change = new wxButton(this, ID_STATE_CHANGE, "Change", wxDefaultPosition, wxDefaultSize, 0);
    wxStaticBitmap* clockIcon = makeIcon(ClockIcon);
    wxStaticBitmap* dateIcon = makeIcon(DateIcon);

    showValues();

    auto* page = new wxBoxSizer(wxVERTICAL);
    SetSizer(page, true);
    page->Add(makeClockRow(clockIcon, dateIcon, synchronize, change), 0, wxEXPAND | wxALL, 2);
}

wxBoxSizer* CPanelEstat::makeClockRow(wxWindow* clockIcon, wxWindow* dateIcon, wxWindow* synchronize,
                                      wxWindow* change)
{
    auto* clockRow = new wxBoxSizer(wxHORIZONTAL);
    clockRow->Add(clockIcon, 0, wxRIGHT, 5);
    clockRow->Add(timeText, 0, wxEXPAND | wxRIGHT, 30);
    clockRow->Add(dateIcon, 0, wxRIGHT, 5);
    clockRow->Add(dateText, 0, wxEXPAND, 0);
    clockRow->Add(synchronize, 0, wxLEFT | wxRIGHT, 5);
    clockRow->Add(change, 0, wxLEFT | wxRIGHT, 5);
    return clockRow;
}

void CPanelEstat::buildFull()
{
    timeText = makeClockText();
    dateText = makeClockText();
    auto* synchronize = new wxButton(this, ID_STATE_SYNCHRONIZE, "synchronize", wxDefaultPosition, wxDefaultSize, 0);
    auto* change = new wxButton(this, ID_STATE_CHANGE, "Change", wxDefaultPosition, wxDefaultSize, 0);

    zoneList = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_HRULES);
    wxStaticText* zonesCaption = makeCaption("Selected zones:");
    auto* bypass = new wxBitmapButton(this, ID_STATE_ZONES_BYPASS, loadBitmap(BypassIcon), wxDefaultPosition,
                                      wxDefaultSize, wxBU_AUTODRAW);
    wxStaticText* bypassCaption = makeCaption("Bypass");
    auto* enableZones = new wxBitmapButton(this, ID_STATE_ZONES_ENABLE, loadBitmap(EnableIcon), wxDefaultPosition,
                                           wxDefaultSize, wxBU_AUTODRAW);
    wxStaticText* enableZonesCaption = makeCaption("Enable");

    wxButton* phoneTest = nullptr;
    if (state->hasPhoneTest())
        phoneTest = new wxButton(this, ID_STATE_PHONE_TEST, "Send phone test", wxDefaultPosition, wxDefaultSize, 0);

    const wxImage cover = loadIconImage(CoverIcon);
    for (wxStaticBitmap*& bar : coverBars)
        bar = new wxStaticBitmap(this, wxID_ANY, iconBitmap(cover), wxDefaultPosition, wxDefaultSize, 0);
    coverText = makeCaption(wxEmptyString);

    areaList = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_NEEDED_SB);
    wxStaticText* areasCaption = makeCaption("Selected areas:");
    auto* arm = new wxBitmapButton(this, ID_STATE_AREAS_ARM, loadBitmap(ArmIcon), wxDefaultPosition, wxDefaultSize,
                                   wxBU_AUTODRAW);
    wxStaticText* armCaption = makeCaption("Arm");
    auto* disarm = new wxBitmapButton(this, ID_STATE_AREAS_DISARM, loadBitmap(DisarmIcon), wxDefaultPosition,
                                      wxDefaultSize, wxBU_AUTODRAW);
    wxStaticText* disarmCaption = makeCaption("Disarm");

    outputList = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_NEEDED_SB);
    wxStaticText* outputsCaption = makeCaption("Selected outputs:");
    auto* enableOutputs = new wxBitmapButton(this, ID_STATE_OUTPUTS_ENABLE, loadBitmap(EnableIcon),
                                             wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    wxStaticText* enableOutputsCaption = makeCaption("Enable");
    auto* disableOutputs = new wxBitmapButton(this, ID_STATE_OUTPUTS_DISABLE, loadBitmap(BypassIcon),
                                              wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
    wxStaticText* disableOutputsCaption = makeCaption("Disable");

    auto* warningBox = new wxStaticBox(this, wxID_ANY, "Warning messages", wxDefaultPosition, wxDefaultSize, 0);
    std::array<wxBoxSizer*, WarningCount> warningRows{};
    for (int i = 0; i < WarningCount; ++i) {
        warningTexts[i] = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
        warningTexts[i]->Hide();
        warningRows[i] = new wxBoxSizer(wxHORIZONTAL);
    }
    for (int i = 0; i < WarningCount; ++i) {
        warningIcons[i] = makeIcon(Warnings[i].icon);
        warningTexts[i]->SetLabel(Warnings[i].text);
    }
    for (wxStaticBitmap* icon : warningIcons)
        icon->Hide();

    wxStaticBitmap* clockIcon = makeIcon(ClockIcon);
    wxStaticBitmap* dateIcon = makeIcon(DateIcon);

    showValues();

    auto* page = new wxBoxSizer(wxVERTICAL);
    SetSizer(page, true);

    wxBoxSizer* clockRow = makeClockRow(clockIcon, dateIcon, synchronize, change);
    clockRow->Add(coverText, 0, wxLEFT, 25);
    clockRow->Add(coverBars[0], 0, wxLEFT, 10);
    for (int i = 1; i < CoverBarCount; ++i)
        clockRow->Add(coverBars[i], 0, 0, 0);
    page->Add(clockRow, 0, wxEXPAND | wxALL, 2);

    contentSizer = new wxBoxSizer(wxHORIZONTAL);
    page->Add(contentSizer, 1, wxEXPAND | wxALL, 2);

    // Each button row: its caption, then two buttons with their captions.
    auto buttonRow = [](wxStaticText* caption, wxWindow* first, wxStaticText* firstCaption, wxWindow* second,
                        wxStaticText* secondCaption, int lastBorder) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(caption, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
        row->Add(first, 0, wxEXPAND | wxLEFT | wxRIGHT, 3);
        row->Add(firstCaption, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
        row->Add(second, 0, wxEXPAND | wxLEFT | wxRIGHT, 3);
        row->Add(secondCaption, 0, wxEXPAND | wxTOP | wxBOTTOM, lastBorder);
        return row;
    };

    auto* zoneColumn = new wxBoxSizer(wxVERTICAL);
    contentSizer->Add(zoneColumn, 1, wxEXPAND | wxRIGHT, 10);
    zoneColumn->Add(zoneList, 1, wxEXPAND | wxBOTTOM, 2);
    zoneColumn->Add(buttonRow(zonesCaption, bypass, bypassCaption, enableZones, enableZonesCaption, 4), 0,
                    wxEXPAND | wxBOTTOM, 2);
    if (phoneTest)
        zoneColumn->Add(phoneTest, 0, wxEXPAND | wxTOP | wxBOTTOM, 10);

    auto* areaColumn = new wxBoxSizer(wxVERTICAL);
    contentSizer->Add(areaColumn, 1, wxEXPAND, 0);
    areaColumn->Add(areaList, 1, wxEXPAND | wxBOTTOM, 2);
    areaColumn->Add(buttonRow(areasCaption, arm, armCaption, disarm, disarmCaption, 3), 0, wxEXPAND | wxBOTTOM, 10);
    areaColumn->Add(outputList, 1, wxEXPAND | wxBOTTOM, 2);
    areaColumn->Add(buttonRow(outputsCaption, enableOutputs, enableOutputsCaption, disableOutputs,
                              disableOutputsCaption, 3),
                    0, wxEXPAND | wxBOTTOM, 2);

    auto* warnings = new wxStaticBoxSizer(warningBox, wxVERTICAL);
    page->Add(warnings, 0, wxEXPAND | wxALL, 2);
    // With no warning shown the sizer would give the box less than its own
    // frame needs, and the frame's bottom edge would fall off the page. The
    // room it lacks is a spacer of its own: a least size set on the sizer is
    // passed over once the line of warnings below tells its height.
    int topBorder = 0;
    int otherBorder = 0;
    warningBox->GetBordersForSizer(&topBorder, &otherBorder);
    const int frameLacks = warningBox->GetBestSize().GetHeight() - topBorder - otherBorder;
    if (frameLacks > 0)
        warnings->AddSpacer(frameLacks);
    // The warnings set stand side by side, in bit order, and go on to a
    // further line only where the part of the page in view is too narrow for
    // them: one above the other, a panel with several would push them below
    // the window and squeeze the zone list to a few rows; past the part in
    // view (a page wider than its window), the last would stay out of sight
    // until scrolled to.
    warningFlow = new WrapInView(wxREMOVE_LEADING_SPACES);
    warnings->Add(warningFlow, 0, wxEXPAND, 0);
    for (int i = 0; i < WarningCount; ++i) {
        warningFlow->Add(warningRows[i], 0, wxRIGHT, WarningGap);
        warningRows[i]->Add(warningIcons[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
        warningRows[i]->Add(warningTexts[i], 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 4);
    }
}

bool CPanelEstat::showValues()
{
    if (state == nullptr)
        return false;
    // Before the panel sent its clock there is no time to show.
    const bool clock = state->isClockReceived();
    if (timeText)
        timeText->SetLabel(clock ? toWx(state->getTimeText()) : wxString());
    if (dateText)
        dateText->SetLabel(clock ? toWx(state->getDateText()) : wxString());
    if (state->hasGeneral() && zoneList && areaList && outputList && coverText) {
        zoneList->ClearAll();
        fillZoneList();

        // The armed-areas byte holds eight areas; the ones past it read
        // disarmed.
        const bool status = state->isStatusReceived();
        wxArrayString areas;
        unsigned char bit = 1;
        for (int i = 0; i < state->getAreaCount(); ++i) {
            const bool armed = (state->getAreaState() & bit) != 0;
            areas.Add(toWx(itemRow(getAreaName(i), status, armed ? "Armed" : "Disarmed")));
            bit = static_cast<unsigned char>(bit << 1);
        }
        areaList->Set(areas);

        wxArrayString outputs;
        const int outputCount = state->getOutputCount();
        auto pointRow = [](const std::string& name, CMesura* point) {
            const bool reported = point != nullptr && point->isReceived();
            return toWx(itemRow(name, reported, reported ? point->getValueText() : std::string()));
        };
        for (int i = 0; i < outputCount; ++i)
            outputs.Add(pointRow(getOutputName(i), state->getOutput(i)));
        for (int i = 0; i < state->getRelayCount(); ++i)
            outputs.Add(pointRow(getOutputName(outputCount + i), state->getRelay(i)));
        outputList->Set(outputs);

        for (int i = 0; i < WarningCount; ++i) {
            const bool set = status && ((state->getPanelStatus() >> i) & 1);
            warningIcons[i]->Show(set);
            warningTexts[i]->Show(set);
        }

        const int level = state->getReportedCoverageLevel();
        if (level >= 0) {
            for (int i = 0; i < CoverBarCount; ++i)
                coverBars[i]->Show(level >= CoverBarStep * (i + 1));
            coverText->SetLabel(toWx("Cover: " + intToString(level) + "%"));
        } else {
            for (wxStaticBitmap* bar : coverBars)
                bar->Hide();
            coverText->SetLabel(wxEmptyString);
        }
    }
    Layout();
    return true;
}

void CPanelEstat::fillZoneList()
{
    zoneList->InsertColumn(0, "Zone", wxLIST_FORMAT_LEFT, -1);
    zoneList->InsertColumn(1, "State", wxLIST_FORMAT_LEFT, -1);
    const bool status = state->isStatusReceived();
    for (int i = 0; i < state->getZoneCount(); ++i) {
        zoneList->InsertItem(i, "-");
        zoneList->SetItemData(i, i);
        zoneList->SetItem(i, 0, toWx(getZoneName(i)));

        // Until this connection's panel sent its state a zone has none.
        const bool bypassed = status && state->isZoneBypassed(i);
        const bool alarm = status && state->isZoneAlarm(i);
        const bool failure = status && state->isZoneFailure(i);
        const bool detecting = status && state->isZoneDetected(i);
        const char* text = !status    ? ""
                           : bypassed ? "Bypassed"
                           : alarm    ? "Alarm"
                           : failure  ? "Failure"
                           : detecting ? "Detecting"
                                       : "ok";

        // The colour tests detecting before failure: a zone failing while it
        // detects reads "Failure" on the detecting colour.
        wxListItem look;
        look.SetId(i);
        bool styled = true;
        if (bypassed) {
            look.SetBackgroundColour(BypassedColour);
        } else if (alarm) {
            look.SetFont(wxFont(9, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxEmptyString));
            look.SetBackgroundColour(AlarmColour);
        } else if (detecting) {
            look.SetBackgroundColour(DetectingColour);
        } else if (failure) {
            look.SetBackgroundColour(FailureColour);
        } else {
            styled = false;
        }
        if (styled)
            zoneList->SetItem(look);

        zoneList->SetItem(i, 1, text);
    }
    // The columns start at the toolkit's default width, which would cut the
    // installer's longer zone names: they widen to what their rows hold.
    for (int c = 0; c < zoneList->GetColumnCount(); ++c) {
        const int headerWidth = zoneList->GetColumnWidth(c);
        zoneList->SetColumnWidth(c, wxLIST_AUTOSIZE);
        if (zoneList->GetColumnWidth(c) < headerWidth)
            zoneList->SetColumnWidth(c, headerWidth);
    }
}

bool CPanelEstat::readValues()
{
    return state != nullptr;
}

void CPanelEstat::showError()
{
    showErrorBox(gestor ? gestor->getLastError() : std::string());
}

bool CPanelEstat::refuseWhileBusy()
{
    // A click dispatched during one of the controller's waits: the page's
    // series would put its frames between the running operation's request
    // and reply.
    if (!gestor->busy)
        return false;
    showErrorBox(ControllerText::Busy);
    return true;
}

void CPanelEstat::sendZones(bool bypass)
{
    if (state == nullptr || gestor == nullptr || zoneList == nullptr)
        return;
    const int zones = state->getZoneCount();
    std::vector<unsigned char> mask(static_cast<size_t>((zones + 7) / 8), 0);
    const int rows = zoneList->GetItemCount();
    for (int z = 0; z < zones && z < rows; ++z) {
        const bool selected = zoneList->GetItemState(z, wxLIST_STATE_SELECTED) == wxLIST_STATE_SELECTED;
        // Bypass and enable both toggle at the panel: each only names the
        // zones that are not yet where the installer wants them.
        if (selected && state->isZoneBypassed(z) != bypass)
            mask[static_cast<size_t>(z / 8)] |= static_cast<unsigned char>(1 << (z % 8));
    }
    if (!gestor->toggleZoneBypass(mask, zones))
        showError();
    showValues();
}

void CPanelEstat::sendAreas(bool arm)
{
    if (state == nullptr || gestor == nullptr || areaList == nullptr)
        return;
    unsigned char mask = 0;
    const int rows = static_cast<int>(areaList->GetCount());
    // The panel's area mask is one byte: areas past the eighth add nothing.
    for (int i = 0; i < state->getAreaCount() && i < rows && i < 8; ++i)
        if (areaList->IsChecked(static_cast<unsigned int>(i)))
            mask |= static_cast<unsigned char>(1 << i);
    if (!gestor->armAreas(mask, arm))
        showError();
    showValues();
}

void CPanelEstat::sendOutputs(bool on)
{
    if (state == nullptr || gestor == nullptr || outputList == nullptr || refuseWhileBusy())
        return;
    const int rows = static_cast<int>(outputList->GetCount());
    auto ticked = [&](int row) { return row < rows && outputList->IsChecked(static_cast<unsigned int>(row)); };

    bool outputSwitched = false;
    bool relaySwitched = false;
    // A line lost during the series was told by whoever noticed it; the
    // calls after it would only be refused.
    const bool connectedAtStart = gestor->isConnected();
    auto lost = [&] { return connectedAtStart && !gestor->isConnected(); };
    {
        CLentProgress dialog(*gestor, SendingText, OutputsDialogMaximum);
        // Cancel, on the page's own step or inside a call, ends the whole
        // series: nothing more is switched or read back. So does a line
        // that went.
        bool cancelled = false;
        // One pass over the rows of the outputs or of the relays; a call that
        // fails ends its pass.
        auto pass = [&](int firstRow, int count, bool relays, bool& switched) {
            for (int i = 0; i < count && !cancelled; ++i) {
                if (!ticked(firstRow + i)) {
                    cancelled = !dialog.step();
                    continue;
                }
                switched = true;
                if (!(relays ? gestor->setRelay(i, on) : gestor->setOutput(i, on))) {
                    cancelled = gestor->getLastError() == ControllerText::Aborted || lost();
                    showError();
                    return;
                }
            }
        };
        const int outputCount = state->getOutputCount();
        pass(0, outputCount, false, outputSwitched);
        pass(outputCount, state->getRelayCount(), true, relaySwitched);
        if (!cancelled && !lost()) {
            if (outputSwitched && !gestor->receiveOutputStates())
                showError();
            if (relaySwitched && !lost() && !gestor->receiveRelayStates())
                showError();
        }
    }
    showValues();
}

void CPanelEstat::sendLent(const std::function<bool()>& command)
{
    if (gestor == nullptr || refuseWhileBusy())
        return;
    const bool connectedAtStart = gestor->isConnected();
    CLentProgress dialog(*gestor, SendingText, ClockDialogMaximum);
    if (!command()) {
        dialog.takeBack();
        showError();
        return;
    }
    if (!dialog.step())
        return;   // Cancel: no read back, no redraw
    // A line lost after the command was told by the window's link tick,
    // which noticed it.
    if (connectedAtStart && !gestor->isConnected()) {
        dialog.takeBack();
        showValues();
        return;
    }
    const bool read = gestor->readState(false);
    dialog.takeBack();
    if (read)
        showValues();
    else
        showError();
}

void CPanelEstat::sendDateTime(const unsigned char* clock)
{
    sendLent([this, clock] { return gestor->setDateTime(clock); });
}

void CPanelEstat::onSynchronize(wxCommandEvent&)
{
    sendDateTime(nullptr);
}

void CPanelEstat::onChangeDateTime(wxCommandEvent&)
{
    std::string typed;
    if (!TypedText::take(wxGetTextFromUser(ClockPrompt, ClockCaption, wxEmptyString, nullptr, wxDefaultCoord,
                                           wxDefaultCoord, true),
                         typed) ||
        typed.empty())
        return;
    unsigned char clock[ClockBytes];
    if (!parseClock(typed, clock)) {
        showErrorBox(BadClockText);
        return;
    }
    sendDateTime(clock);
}

void CPanelEstat::onZonesBypass(wxCommandEvent&)
{
    sendZones(true);
}

void CPanelEstat::onZonesEnable(wxCommandEvent&)
{
    sendZones(false);
}

void CPanelEstat::onAreasArm(wxCommandEvent&)
{
    sendAreas(true);
}

void CPanelEstat::onAreasDisarm(wxCommandEvent&)
{
    sendAreas(false);
}

void CPanelEstat::onOutputsEnable(wxCommandEvent&)
{
    sendOutputs(true);
}

void CPanelEstat::onOutputsDisable(wxCommandEvent&)
{
    sendOutputs(false);
}

void CPanelEstat::onPhoneTest(wxCommandEvent&)
{
    sendLent([this] { return gestor->sendPhoneTest(); });
}
