#pragma once
// The graphic maps page of a component: its four map views side by side
// ("Mosaic") or one of them large ("Map 1" to "Map 4"). While one map is
// shown large the installer may enter edit mode: a toolbar of element kinds
// places sensors, horns, outputs and relays on the map, "Delete" removes
// one, and "Browse..." chooses the map image. Every edit goes straight into
// the component's graphic-maps container; the page keeps no copy, so it has
// nothing to write back. Outside edit mode the views show the live state the
// controller last read.

#include "panels/monitoring/AliasNames.h"
#include "panels/monitoring/MapPictures.h"

#include <wx/panel.h>

#include <array>
#include <string>

class CEstat;
class CGestor;
class CGrup;
class CPanelMapa;
class wxBoxSizer;
class wxButton;
class wxComboBox;
class wxCommandEvent;
class wxGridSizer;
class wxTextCtrl;
class wxToolBar;

class CPanelGrafic : public wxPanel {
public:
    static const wxSize DefaultSize;
    static constexpr int MapCount = 4;
    static constexpr int NameCount = AliasNames::Count;

    // Toolbar tools, buttons and the map choice.
    static const wxWindowID FireToolId;
    static const wxWindowID FloodToolId;
    static const wxWindowID BeamToolId;
    static const wxWindowID GasToolId;
    static const wxWindowID InfraredToolId;
    static const wxWindowID ContactToolId;
    static const wxWindowID BrowseButtonId;
    static const wxWindowID EditButtonId;
    static const wxWindowID HornToolId;
    static const wxWindowID OutputToolId;
    static const wxWindowID RelayToolId;
    static const wxWindowID DeleteToolId;
    static const wxWindowID MapChoiceId;

    CPanelGrafic(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                 const wxString& name = "scrolledWindow");
    ~CPanelGrafic() override;

    // Names of zones, areas and outputs (relays after the outputs) from the
    // alias groups; a missing group gives "Zone 1", "Area 1", "Output 1"...
    bool setNames(CGrup* zones, CGrup* areas, CGrup* outputs);
    // Lent to the map views for their commands.
    bool setGestor(CGestor* controller);
    // Binds the component's live state and builds the page.
    bool setState(CEstat* record);
    CEstat* getState() const { return state; }

    // Repaints the maps; false without a record.
    bool showValues();
    // Edits are already in the container; false only without a record.
    bool readValues();

    void setEditMode(bool on);
    bool isEditMode() const { return editMode; }

    CPanelMapa* getMap(int i) const { return i >= 0 && i < MapCount ? maps[i] : nullptr; }
    wxToolBar* getToolBar() const { return toolBar; }
    wxTextCtrl* getMapFileText() const { return mapFileText; }
    wxButton* getBrowseButton() const { return browseButton; }
    wxButton* getEditButton() const { return editButton; }
    wxComboBox* getMapChoice() const { return mapChoice; }
    // True while the four maps are shown side by side.
    bool isMosaic() const { return mosaicSizer != nullptr; }
    const std::string& getZoneName(int i) const;
    const std::string& getOutputName(int i) const;

private:
    void build();
    void buildToolBar();
    wxGridSizer* newMosaic();
    void onAssignZone(wxCommandEvent& event);
    void onAssignOutput(wxCommandEvent& event);
    void onAssignRelay(wxCommandEvent& event);
    void onDelete(wxCommandEvent& event);
    void onBrowseMap(wxCommandEvent& event);
    void onEditMode(wxCommandEvent& event);
    void onMapChoice(wxCommandEvent& event);
    // The installer's pick among names first to first + count - 1 of a list;
    // its position in that range, or -1 when cancelled.
    int choose(const std::string& message, const std::string& caption,
               const AliasNames::Table& names, int first, int count);

    CEstat* state = nullptr;
    std::array<CPanelMapa*, MapCount> maps{};
    wxToolBar* toolBar = nullptr;
    wxTextCtrl* mapFileText = nullptr;
    wxButton* browseButton = nullptr;
    wxButton* editButton = nullptr;
    wxComboBox* mapChoice = nullptr;
    wxBoxSizer* mapSizer = nullptr;
    wxGridSizer* mosaicSizer = nullptr;
    bool editMode = false;
    bool built = false;
    CGestor* gestor = nullptr;
    AliasNames::Table zoneNames;
    AliasNames::Table areaNames;
    AliasNames::Table outputNames;
    // The maps decoded in this visit, shared by the four views; no view
    // uses them once the page is being destroyed.
    MapPictures pictures;

    wxDECLARE_EVENT_TABLE();
};
