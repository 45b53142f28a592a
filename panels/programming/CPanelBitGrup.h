#pragma once
// A bit group on the editing page: one grid line per code and one per
// described bit, each cell showing whether that bit of the code's first byte
// is set ("X") or clear ("-"). A toggle (double click, right click, space
// bar) goes into the code at once, so the page's commit pass finds nothing
// left to write. A rotated group shows bits as rows and codes as columns.

#include <wx/panel.h>

#include <string>
#include <vector>

class CCodi;
class CGrup;
class wxBoxSizer;
class wxGrid;
class wxGridEvent;
class wxKeyEvent;
class wxWindow;

extern const wxWindowID ID_BITGRUP_GRID;

class CPanelBitGrup : public wxPanel {
public:
    static const wxSize DefaultSize;

    CPanelBitGrup(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                  const wxString& name = wxPanelNameStr);

    // Binds the group (lent by its component) and builds the grid.
    bool setGrup(CGrup* group);
    CGrup* getGrup() const { return grup; }

    // Every cell := its code's bit; false without a group or a grid.
    bool showValues();
    // Toggles have already reached the codes: always true.
    bool readValues();

    // Flips the bit one cell stands for, in its code and on the grid.
    void toggleCell(int row, int column);
    // Flips every selected cell once, or the cursor cell without a selection.
    void toggleSelection();

    wxGrid* getGrid() const { return grid; }

private:
    void build();
    // Wide enough for the longest of these row labels.
    int rowLabelWidth(const std::vector<std::string>& labels) const;
    void onCellLeftDClick(wxGridEvent& event);
    void onCellRightClick(wxGridEvent& event);
    void onKeyDown(wxKeyEvent& event);
    // The control the keyboard goes to from the grid, forward or back; null
    // when there is none.
    wxWindow* neighbour(bool forward) const;

    // The code of a cell, or null; the bit of a cell, or -1.
    CCodi* cellCode(int row, int column) const;
    int cellBit(int row, int column) const;
    void showCell(int row, int column, bool set);

    CGrup* grup = nullptr;
    wxGrid* grid = nullptr;
    wxBoxSizer* sizer = nullptr;
    // The bit each bit line stands for, ascending: the bits described "-"
    // get no line.
    std::vector<int> bitLines;

    wxDECLARE_EVENT_TABLE();
};
