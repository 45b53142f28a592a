/*
 * Draws the wireless flags as a grid with four rows and one column per device. Both setState() and
 * showValues() go through build(), which reads the bound state and creates a new grid each time,
 * so a pointer taken from getGrid() does not outlive the next refresh.
 */
#include "panels/monitoring/CPanelVR.h"

#include "model/CEstat.h"
#include "panels/programming/PanelGeometry.h"

#include <wx/grid.h>
#include <wx/sizer.h>

const wxSize CPanelVR::DefaultSize(300, 150);

namespace {

// Grid rows, top to bottom, in the order of the panel's four flag bitmaps.
const char* const FlagRows[] = {"Enabled", "Fail Test", "Low Battery", "Failure"};
// Must equal the number of names in FlagRows, whose order the flags array in build() has to
// follow.
constexpr int FlagRowCount = 4;

} // namespace

CPanelVR::CPanelVR(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name)
    : wxPanel(parent, id, PanelGeometry::position(pos), PanelGeometry::size(size, DefaultSize), style, name)
{
    sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
}

bool CPanelVR::setState(CEstat* state)
{
    estat = state;
    build();
    return true;
}

bool CPanelVR::showValues()
{
    if (estat == nullptr) {
        return false;
    }
    // Destroyed here as well because build() returns before its own cleanup when the state has no
    // zones; the old grid would otherwise stay visible.
    if (grid != nullptr) {
        grid->Destroy();
        grid = nullptr;
    }
    build();
    return true;
}

void CPanelVR::build()
{
    // The zone count is also the divisor below, so zero must not get past this point.
    if (estat == nullptr || estat->getZoneCount() <= 0) {
        return;
    }
    if (grid != nullptr) {
        grid->Destroy();
        grid = nullptr;
    }
    const int devices = estat->getWirelessCount();
    const int perZone = devices / estat->getZoneCount();

    grid = new wxGrid(this, wxID_ANY, wxPoint(0, 0), wxSize(300, 150), wxWANTS_CHARS, wxPanelNameStr);
    grid->CreateGrid(FlagRowCount, devices, wxGrid::wxGridSelectCells);
    for (int row = 0; row < FlagRowCount; ++row) {
        grid->SetRowLabelValue(row, FlagRows[row]);
    }
    for (int i = 0; i < devices; ++i) {
        const bool flags[FlagRowCount] = {estat->isWirelessEnabled(i), estat->isWirelessTestFailed(i),
                                          estat->isWirelessLowBattery(i), estat->isWirelessFailure(i)};
        for (int row = 0; row < FlagRowCount; ++row) {
            // Empty until this connection's panel reported the devices.
            grid->SetCellValue(row, i, !estat->isWirelessReceived() ? "" : flags[row] ? "X" : "-");
            grid->SetCellAlignment(row, i, wxALIGN_CENTRE, wxALIGN_CENTRE);
        }
    }
    // Devices are numbered within their zone: 1.1, 1.2, ..., 2.1, ...
    int zone = 1;
    int device = 0;
    for (int i = 0; i < devices; ++i) {
        ++device;
        grid->SetColLabelValue(i, wxString::Format("%d.%d", zone, device));
        // Device numbers start at 1, so reaching perZone closes the zone: 16 devices in 8 zones
        // give perZone 2 and the labels 1.1, 1.2, 2.1 and on to 8.2.
        if (device == perZone) {
            ++zone;
            device = 0;
        }
    }
    // Runs after the cells and labels are filled, because the widths are measured from their text.
    grid->AutoSizeColumns(true);
    // The flag names are wider than the toolkit's default label column.
    grid->SetRowLabelSize(wxGRID_AUTOSIZE);
    grid->EnableDragGridSize(false);
    grid->EnableDragColSize(false);
    grid->EnableDragRowSize(false);
    grid->EnableEditing(false);
    grid->ForceRefresh();

    sizer->Add(grid, 1, wxEXPAND, 0);
    sizer->Layout();
}
