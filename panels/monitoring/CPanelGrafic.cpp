/*
 * Builds and runs a page that shows four maps either together as a mosaic or one at a time, with a
 * tool bar for placing detectors, outputs and relays on the large one. Names and controller have
 * to be set before the state, because the first non-null state builds the whole page and hands
 * them on to the map views. After that the combo box switches the layout, and edit mode, open only
 * to a single map, shows the tools and the path row. The first view doubles as the large one: tool
 * handlers ask for a zone, output or relay and then pass the placing to that view.
 */
#include "panels/monitoring/CPanelGrafic.h"

#include "panels/toolkit/ChoiceDialog.h"
#include "panels/toolkit/Text1252.h"
#include "model/CEstat.h"
#include "model/CMapElement.h"
#include "panels/monitoring/CPanelMapa.h"
#include "panels/toolkit/ChosenFile.h"
#include "panels/programming/PanelGeometry.h"

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <algorithm>

const wxSize CPanelGrafic::DefaultSize(350, 30);
// These ids have to stay above the event table: statics in one file are initialised from top to
// bottom, and the table takes their values when it is set up itself.
const wxWindowID CPanelGrafic::FireToolId = wxNewId();
const wxWindowID CPanelGrafic::FloodToolId = wxNewId();
const wxWindowID CPanelGrafic::BeamToolId = wxNewId();
const wxWindowID CPanelGrafic::GasToolId = wxNewId();
const wxWindowID CPanelGrafic::InfraredToolId = wxNewId();
const wxWindowID CPanelGrafic::ContactToolId = wxNewId();
const wxWindowID CPanelGrafic::BrowseButtonId = wxNewId();
const wxWindowID CPanelGrafic::EditButtonId = wxNewId();
const wxWindowID CPanelGrafic::HornToolId = wxNewId();
const wxWindowID CPanelGrafic::OutputToolId = wxNewId();
const wxWindowID CPanelGrafic::RelayToolId = wxNewId();
const wxWindowID CPanelGrafic::DeleteToolId = wxNewId();
const wxWindowID CPanelGrafic::MapChoiceId = wxNewId();

// Tool bar clicks arrive as menu events and climb from the bar to this page, so the tools are
// bound with EVT_MENU. A new tool needs its id here as well as in buildToolBar().
wxBEGIN_EVENT_TABLE(CPanelGrafic, wxPanel)
    EVT_MENU(CPanelGrafic::FireToolId, CPanelGrafic::onAssignZone)
    EVT_MENU(CPanelGrafic::FloodToolId, CPanelGrafic::onAssignZone)
    EVT_MENU(CPanelGrafic::BeamToolId, CPanelGrafic::onAssignZone)
    EVT_MENU(CPanelGrafic::GasToolId, CPanelGrafic::onAssignZone)
    EVT_MENU(CPanelGrafic::InfraredToolId, CPanelGrafic::onAssignZone)
    EVT_MENU(CPanelGrafic::ContactToolId, CPanelGrafic::onAssignZone)
    EVT_BUTTON(CPanelGrafic::BrowseButtonId, CPanelGrafic::onBrowseMap)
    EVT_BUTTON(CPanelGrafic::EditButtonId, CPanelGrafic::onEditMode)
    EVT_MENU(CPanelGrafic::HornToolId, CPanelGrafic::onAssignOutput)
    EVT_MENU(CPanelGrafic::OutputToolId, CPanelGrafic::onAssignOutput)
    EVT_MENU(CPanelGrafic::RelayToolId, CPanelGrafic::onAssignRelay)
    EVT_MENU(CPanelGrafic::DeleteToolId, CPanelGrafic::onDelete)
    EVT_COMBOBOX(CPanelGrafic::MapChoiceId, CPanelGrafic::onMapChoice)
wxEND_EVENT_TABLE()

namespace {

// The position of a text is the map index it selects: "Map 3" is entry 2 and leads to
// setMapIndex(2). onMapChoice() compares against these same texts, so the combo box and the
// handler cannot drift apart.
const char* const MapChoices[] = {"Map 1", "Map 2", "Map 3", "Map 4"};
const char* const MosaicChoice = "Mosaic";

wxBitmap toolIcon(const std::string& file)
{
    wxBitmap bitmap = CPanelMapa::loadIcon(file);
    // A tool needs a picture; a missing file leaves an empty square.
    if (!bitmap.IsOk()) {
        bitmap.Create(22, 22);
    }
    return bitmap;
}

} // namespace

// Creates no child windows; the page stays empty until setState() gets a record.
CPanelGrafic::CPanelGrafic(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxPanel(parent, id, PanelGeometry::position(pos), PanelGeometry::size(size, DefaultSize), style, name)
{
}

// The state is only let go, not deleted: the page does not own it. The child windows are destroyed
// by wxWidgets along with their parent.
CPanelGrafic::~CPanelGrafic()
{
    built = false;
    state = nullptr;
}

// Call before setState(), since build() passes the names to the maps once. The output names also
// serve the relays, which follow the outputs in the same table.
bool CPanelGrafic::setNames(CGrup* zones, CGrup* areas, CGrup* outputs)
{
    AliasNames::fill(zoneNames, zones, "Zone");
    AliasNames::fill(areaNames, areas, "Area");
    AliasNames::fill(outputNames, outputs, "Output");
    return true;
}

// Only stored here; build() gives it to each map, so it has to be set before setState().
bool CPanelGrafic::setGestor(CGestor* controller)
{
    gestor = controller;
    return true;
}

bool CPanelGrafic::setState(CEstat* record)
{
    state = record;
    build();
    return true;
}

// Copies no values: the maps were handed the state when they were built, so asking each for a
// repaint is enough. False without a state.
bool CPanelGrafic::showValues()
{
    if (state == nullptr) {
        return false;
    }
    for (CPanelMapa* map : maps) {
        if (map != nullptr) {
            map->Refresh(true);
        }
    }
    return true;
}

// The page has nothing to write back; the result only tells whether a state is set.
bool CPanelGrafic::readValues()
{
    return state != nullptr;
}

const std::string& CPanelGrafic::getZoneName(int i) const
{
    return AliasNames::at(zoneNames, i);
}

const std::string& CPanelGrafic::getOutputName(int i) const
{
    return AliasNames::at(outputNames, i);
}

// ---------------------------------------------------------------------------
// Building

void CPanelGrafic::build()
{
    // Runs once per page. A second pass would create another set of child windows on top of the
    // first.
    if (state == nullptr || built) {
        return;
    }
    editButton = new wxButton(this, EditButtonId, "Enter in edit mode", wxDefaultPosition, wxDefaultSize, 0);
    // Edit mode needs one map shown large; the page opens on the mosaic.
    editButton->Enable(false);

    wxString choices[] = {MapChoices[0], MapChoices[1], MapChoices[2], MapChoices[3], MosaicChoice};
    mapChoice = new wxComboBox(this, MapChoiceId, "Mapa", wxDefaultPosition, wxDefaultSize, 5, choices,
                               wxCB_READONLY | wxCB_DROPDOWN);

    buildToolBar();

    // Views 0 to 3 start on maps 0 to 3, as the mosaic shows them. All four share this page's
    // picture store and are given pointers into the state, which therefore has to outlive them.
    for (int k = 0; k < MapCount; ++k) {
        maps[k] = new CPanelMapa(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER,
                                 "scrolledWindow");
        maps[k]->setPictures(&pictures);
        maps[k]->setMapIndex(k);
        maps[k]->setGrafic(&state->getGrafic());
        maps[k]->setState(state);
        maps[k]->setGestor(gestor);
    }
    for (int i = 0; i < NameCount; ++i) {
        for (CPanelMapa* map : maps) {
            map->setName(zoneNames[i], areaNames[i], outputNames[i], i);
        }
    }

    // The field names the image Browse chose and takes no typing: the
    // chooser takes a typed or pasted path as well, and only a file it
    // found is one the map can show. The path can still be selected and
    // copied.
    mapFileText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(1, -1),
                                 wxSUNKEN_BORDER | wxTE_READONLY);
    browseButton = new wxButton(this, BrowseButtonId, "Browse...");
    // setEditMode() may have stored the flag before the page existed, so the flag decides what is
    // visible at the start.
    if (!editMode) {
        mapFileText->Hide();
        browseButton->Hide();
    }

    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    auto* topRow = new wxBoxSizer(wxHORIZONTAL);
    auto* bodyRow = new wxBoxSizer(wxHORIZONTAL);
    auto* rightColumn = new wxBoxSizer(wxVERTICAL);
    auto* pathRow = new wxBoxSizer(wxHORIZONTAL);
    // Kept as a member because onMapChoice() swaps its single content between the mosaic grid and
    // the large view.
    mapSizer = new wxBoxSizer(wxVERTICAL);

    topRow->Add(editButton, 0, wxALL, 2);
    topRow->Add(mapChoice, 0, wxALL, 2);
    // The widths are shared 3 to 1: in a row of 400 pixels the path gets 300 and the button 100.
    // The field's minimum width of 1 lets it shrink with the page.
    pathRow->Add(mapFileText, 3, wxEXPAND, 0);
    pathRow->Add(browseButton, 1, wxEXPAND, 0);
    mosaicSizer = newMosaic();
    mapSizer->Add(mosaicSizer, 1, wxEXPAND, 0);
    rightColumn->Add(mapSizer, 1, wxEXPAND, 0);
    rightColumn->Add(pathRow, 0, wxEXPAND, 0);
    bodyRow->Add(toolBar, 0, wxLEFT | wxRIGHT, 5);
    bodyRow->Add(rightColumn, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    pageSizer->Add(topRow, 0, wxEXPAND | wxALL, 2);
    pageSizer->Add(bodyRow, 1, wxEXPAND | wxALL, 2);
    SetSizer(pageSizer);

    // Set last, so that handlers testing it find all the controls in place.
    built = true;
}

void CPanelGrafic::buildToolBar()
{
    toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTB_VERTICAL | wxTB_FLAT | wxTB_NODIVIDER | wxNO_BORDER);
    toolBar->SetToolBitmapSize(wxSize(22, 22));

    struct Tool {
        wxWindowID id;
        int kind;            // 0: the delete tool
        const char* shortHelp;
        const char* longHelp;
        bool separatorBefore;
    };
    // The rows appear in this order, and the separators split them into sensors, outputs with
    // relay, and delete. The sensor kinds have to agree with the table in onAssignZone(), which
    // looks the kind up again from the id.
    const Tool tools[] = {
        {FireToolId, MapElementFire, "Fire", "Smoke detector (fire)", false},
        {FloodToolId, MapElementFlood, "Flood", "Humidity detector (water, floods)", false},
        {BeamToolId, MapElementBeam, "Beam", "Beam", false},
        {GasToolId, MapElementGas, "Gas", "Gas detector", false},
        {InfraredToolId, MapElementInfrared, "Infrared", "Intrusion detector", false},
        {ContactToolId, MapElementContact, "Contact", "Contact", false},
        {HornToolId, MapElementHorn, "horn", "horn", true},
        {OutputToolId, MapElementOutput, "Output", "Normal output or PGM", false},
        {RelayToolId, MapElementRelay, "Relay", "Relay output", false},
        {DeleteToolId, 0, "Delete", "Delete a component", true},
    };
    for (const Tool& tool : tools) {
        if (tool.separatorBefore) {
            toolBar->AddSeparator();
        }
        const std::string file = tool.kind == 0 ? "icons/grafic/cancel.png" : CPanelMapa::normalIconFile(tool.kind);
        toolBar->AddTool(tool.id, wxEmptyString, toolIcon(file), wxNullBitmap, wxITEM_NORMAL, tool.shortHelp,
                         tool.longHelp);
    }
    // Has to follow the last AddTool(), as the tools added are laid out only here.
    toolBar->Realize();
    if (!editMode) {
        toolBar->Hide();
    }
}

// The arguments are two columns, a vertical gap of 2 and no horizontal gap, so maps 1 and 2 stand
// above maps 3 and 4. The views must not belong to another sizer at this moment, because a window
// can be in only one.
wxGridSizer* CPanelGrafic::newMosaic()
{
    auto* grid = new wxGridSizer(2, 2, 0);
    for (CPanelMapa* map : maps) {
        grid->Add(map, 1, wxEXPAND | wxALL, 2);
    }
    return grid;
}

// ---------------------------------------------------------------------------
// Map choice and edit mode

void CPanelGrafic::onMapChoice(wxCommandEvent&)
{
    if (!built) {
        return;
    }
    // The choices are the program's own texts.
    std::string choice;
    toStdChecked(mapChoice->GetValue(), choice);
    for (int n = 0; n < MapCount; ++n) {
        if (choice != MapChoices[n]) {
            continue;
        }
        // The large view is always maps[0], pointed at the chosen map. For "Map 3" n is 2: maps[0]
        // shows map index 2 and the other three views are hidden.
        maps[0]->setMapIndex(n);
        // The path field names the image of the map shown large, chosen
        // now or in an earlier session.
        mapFileText->ChangeValue(toWx(state->getGrafic().getMapFile(n)));
        for (int k = 1; k < MapCount; ++k) {
            maps[k]->Hide();
        }
        // A non-null mosaicSizer also marks that the mosaic is showing. Going from one single map
        // to another finds it null and leaves the sizers alone.
        if (mosaicSizer != nullptr) {
            // Dropping the grid leaves its views to the page.
            mapSizer->Remove(mosaicSizer);
            mosaicSizer = nullptr;
            mapSizer->Add(maps[0], 1, wxEXPAND | wxALL, 5);
        }
        editButton->Enable(true);
        Layout();
        return;
    }
    if (choice != MosaicChoice) {
        return;
    }
    // Gives maps[0] its own index 0 back after it stood in for another map, and shows the hidden
    // views again.
    for (int k = 0; k < MapCount; ++k) {
        maps[k]->setMapIndex(k);
        maps[k]->Show();
    }
    // Choosing the mosaic while it is already showing skips this. Otherwise maps[0] has to leave
    // mapSizer before the new grid can take it; Detach() does not destroy the window.
    if (mosaicSizer == nullptr) {
        mapSizer->Detach(maps[0]);
        mosaicSizer = newMosaic();
        mapSizer->Add(mosaicSizer, 1, wxEXPAND, 0);
    }
    editButton->Enable(false);
    // With the edit button disabled the user could no longer leave edit mode, so it is ended here.
    if (editMode) {
        setEditMode(false);
    }
    Layout();
}

// Before the page is built only the flag is kept, and build() reads it. Afterwards the tools, the
// path row and the button's label follow it, and only maps[0], the large view, is told.
void CPanelGrafic::setEditMode(bool on)
{
    editMode = on;
    if (!built) {
        return;
    }
    toolBar->Show(on);
    editButton->SetLabel(on ? "Exit of edit mode" : "Enter in edit mode");
    browseButton->Show(on);
    mapFileText->Show(on);
    maps[0]->setEditMode(on);
    Layout();
    Refresh(true);
}

void CPanelGrafic::onEditMode(wxCommandEvent&)
{
    setEditMode(!editMode);
}

// ---------------------------------------------------------------------------
// Elements

int CPanelGrafic::choose(const std::string& message, const std::string& caption,
                         const AliasNames::Table& names, int first, int count)
{
    // The name lists end at 32 entries; what lies beyond has no name to offer.
    const int last = std::min(first + count, NameCount);
    wxArrayString choices;
    for (int i = std::max(first, 0); i < last; ++i) {
        choices.Add(toWx(names[i]));
    }
    // The toolkit's one-call choice preselects the first item, which an empty
    // list (a component without zones) does not have; the prompts' dialog,
    // whose list shows its entries whole, is built here with the
    // preselection only when there is an item.
    ChoiceDialog dialog(toWx(message), toWx(caption), choices);
    if (!choices.IsEmpty()) {
        dialog.SetSelection(0);
    }
    // Cancelling gives -1, which callers tell apart from 0, a valid first entry.
    if (dialog.ShowModal() != wxID_OK) {
        return -1;
    }
    // The line picked, not the first or last line of its text: two zones of
    // one name (or the unnamed ones past a short alias group) are still
    // told apart.
    const int picked = dialog.GetSelection();
    // The result counts from the first name offered, not from the start of the table: with first 8
    // and count 4, picking the third line shows names[10] and returns 2.
    return picked >= 0 && picked < static_cast<int>(choices.GetCount()) ? picked : -1;
}

void CPanelGrafic::onAssignZone(wxCommandEvent& event)
{
    const struct {
        wxWindowID id;
        int kind;
    } sensors[] = {
        {FireToolId, MapElementFire},         {FloodToolId, MapElementFlood},
        {BeamToolId, MapElementBeam},         {GasToolId, MapElementGas},
        {InfraredToolId, MapElementInfrared}, {ContactToolId, MapElementContact},
    };
    int kind = 0;
    for (const auto& sensor : sensors) {
        if (sensor.id == event.GetId()) {
            kind = sensor.kind;
        }
    }
    // Kind 0 means that the id matched no sensor in the table above.
    if (kind == 0 || state == nullptr) {
        return;
    }
    const int zone = choose("What zone do you want to assign to this sensor?", "Assign zone", zoneNames, 0,
                            state->getZoneCount());
    if (zone >= 0) {
        maps[0]->beginPlaceZone(true, kind, zone);
    }
}

// Serves two tools that differ only in the kind of element placed; both choose from the same
// outputs.
void CPanelGrafic::onAssignOutput(wxCommandEvent& event)
{
    if (state == nullptr) {
        return;
    }
    const int kind = event.GetId() == HornToolId ? MapElementHorn : MapElementOutput;
    const int output = choose("What output do you want to assign to this component?", "Assign output",
                              outputNames, 0, state->getOutputCount());
    if (output >= 0) {
        maps[0]->beginPlaceOutput(true, kind, output);
    }
}

void CPanelGrafic::onAssignRelay(wxCommandEvent&)
{
    if (state == nullptr) {
        return;
    }
    // Relay names start right after the outputs. With 8 outputs and 4 relays the dialog offers
    // outputNames[8] to outputNames[11], and picking the first gives relay 0, the number passed on
    // to the map.
    const int relay = choose("What relay do you want to assign to this component?", "Assign relay", outputNames,
                             state->getOutputCount(), state->getRelayCount());
    if (relay >= 0) {
        maps[0]->beginPlaceRelay(true, MapElementRelay, relay);
    }
}

void CPanelGrafic::onDelete(wxCommandEvent&)
{
    // The views exist only once the page is built.
    if (built) {
        maps[0]->setDeleteMode(true);
    }
}

void CPanelGrafic::onBrowseMap(wxCommandEvent&)
{
    if (!built) {
        return;
    }
    wxFileDialog dialog(this, "Map", wxEmptyString, wxEmptyString, "*.gif", wxFD_OPEN);
    std::string path;
    // The order matters: the path is taken from the dialog only after it was confirmed. If either
    // step fails, the map and the path field stay as they were.
    if (dialog.ShowModal() != wxID_OK || !ChosenFile::take(dialog, path)) {
        return;
    }
    // Goes to the large view, whose index is the map chosen in the combo box. The button is
    // visible only in edit mode.
    maps[0]->setMapFile(path);
    mapFileText->SetValue(toWx(path));
    Refresh(true);
}
