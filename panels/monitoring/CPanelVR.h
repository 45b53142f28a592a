#pragma once
// The "Wireless" page: one grid column per wireless device of a component,
// labelled zone.device, with the four status flags the panel last reported
// as "X" (set) or "-" (clear). Read-only; rebuilt on every redraw.

#include <wx/panel.h>

class CEstat;
class wxBoxSizer;
class wxGrid;

class CPanelVR : public wxPanel {
public:
    static const wxSize DefaultSize;

    CPanelVR(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
             const wxString& name = wxPanelNameStr);

    // Binds the live state (lent by the component) and builds the grid.
    bool setState(CEstat* state);
    CEstat* getState() const { return estat; }

    // Builds the grid anew from the state's current flags; false without a
    // state.
    bool showValues();
    // Nothing to write back; false without a state.
    bool readValues() { return estat != nullptr; }

    // Null while there is no grid (no state, or a state without zones).
    wxGrid* getGrid() const { return grid; }

private:
    void build();

    wxGrid* grid = nullptr;
    wxBoxSizer* sizer = nullptr;
    CEstat* estat = nullptr;
};
