#include "panels/programming/CPanelBitGrup.h"

#include "panels/toolkit/Text1252.h"
#include "model/CCodi.h"
#include "model/CGrup.h"
#include "panels/programming/PanelGeometry.h"

#include <wx/grid.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

const wxWindowID ID_BITGRUP_GRID = wxNewId();

const wxSize CPanelBitGrup::DefaultSize(300, 150);

namespace {

const std::string NoBit = "-";
const wxString SetCell = "X";
const wxString ClearCell = "-";
constexpr int LabelPixelsPerChar = 6;
// Room the label cell keeps around its text.
constexpr int LabelMargin = 10;
constexpr int SpaceKey = 32;

// Byte 0 of the code's panel form: the byte whose bits the grid shows. A
// value without a panel form shows every bit clear.
unsigned char firstByte(CCodi& code)
{
    const uint8_t* bytes = code.valueToBytes();
    return bytes != nullptr ? bytes[0] : 0;
}

std::string codeLabel(const CCodi& code)
{
    return code.getDescr() + " - [" + code.getKpAddress() + "]";
}

} // namespace

wxBEGIN_EVENT_TABLE(CPanelBitGrup, wxPanel)
    EVT_GRID_CMD_CELL_LEFT_DCLICK(ID_BITGRUP_GRID, CPanelBitGrup::onCellLeftDClick)
    EVT_GRID_CMD_CELL_RIGHT_CLICK(ID_BITGRUP_GRID, CPanelBitGrup::onCellRightClick)
    EVT_KEY_DOWN(CPanelBitGrup::onKeyDown)
wxEND_EVENT_TABLE()

CPanelBitGrup::CPanelBitGrup(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                             long style, const wxString& name)
    : wxPanel(parent, id, PanelGeometry::position(pos), PanelGeometry::size(size, DefaultSize), style, name)
{
    sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
}

bool CPanelBitGrup::setGrup(CGrup* group)
{
    grup = group;
    build();
    return true;
}

void CPanelBitGrup::build()
{
    if (grup == nullptr) {
        return;
    }
    if (grid != nullptr) {
        grid->Destroy();
        grid = nullptr;
    }
    bitLines.clear();
    for (int bit = 0; bit < CGrup::BitCount; ++bit) {
        if (grup->getBitDescr(bit) != NoBit) {
            bitLines.push_back(bit);
        }
    }

    grid = new wxGrid(this, ID_BITGRUP_GRID, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, wxPanelNameStr);
    const bool girat = grup->isGirat();
    const int codeCount = grup->getCodeCount();
    const int bitCount = static_cast<int>(bitLines.size());
    grid->CreateGrid(girat ? bitCount : codeCount, girat ? codeCount : bitCount, wxGrid::wxGridSelectCells);

    std::vector<std::string> rowLabels;
    for (int i = 0; i < codeCount; ++i) {
        const std::string label = codeLabel(*grup->getCode(i));
        if (girat) {
            grid->SetColLabelValue(i, toWx(label));
        } else {
            grid->SetRowLabelValue(i, toWx(label));
            rowLabels.push_back(label);
        }
    }
    for (int line = 0; line < bitCount; ++line) {
        const wxString label = toWx(grup->getBitDescr(bitLines[line]));
        if (girat) {
            grid->SetRowLabelValue(line, label);
        } else {
            grid->SetColLabelValue(line, label);
        }
    }
    if (girat) {
        // Every bit description counts, the ones without a line as well.
        for (int bit = 0; bit < CGrup::BitCount; ++bit) {
            rowLabels.push_back(grup->getBitDescr(bit));
        }
    }
    grid->SetRowLabelSize(rowLabelWidth(rowLabels));

    showValues();

    grid->SetDefaultCellAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    grid->AutoSizeColumns(true);
    grid->AutoSizeRows(true);
    grid->EnableDragGridSize(false);
    grid->EnableDragRowSize(false);
    grid->EnableEditing(false);
    grid->ForceRefresh();

    sizer->Add(grid, 1, wxEXPAND, 0);
    sizer->Layout();
}

int CPanelBitGrup::rowLabelWidth(const std::vector<std::string>& labels) const
{
    // Six pixels a character fit the small label font of the program's
    // first home; a larger font still gets room for its longest label.
    const wxFont font = grid->GetLabelFont();
    int width = 0;
    for (const std::string& label : labels) {
        int textWidth = 0;
        int textHeight = 0;
        grid->GetTextExtent(toWx(label), &textWidth, &textHeight, nullptr, nullptr, &font);
        width = std::max({width, LabelPixelsPerChar * static_cast<int>(label.size()), textWidth + LabelMargin});
    }
    return width;
}

bool CPanelBitGrup::showValues()
{
    if (grup == nullptr || grid == nullptr) {
        return false;
    }
    const bool girat = grup->isGirat();
    for (int c = 0; c < grup->getCodeCount(); ++c) {
        const unsigned char byte = firstByte(*grup->getCode(c));
        for (int line = 0; line < static_cast<int>(bitLines.size()); ++line) {
            const bool set = (byte & (1u << bitLines[line])) != 0;
            if (girat) {
                showCell(line, c, set);
            } else {
                showCell(c, line, set);
            }
        }
    }
    return true;
}

bool CPanelBitGrup::readValues()
{
    return true;
}

CCodi* CPanelBitGrup::cellCode(int row, int column) const
{
    return grup->getCode(grup->isGirat() ? column : row);
}

int CPanelBitGrup::cellBit(int row, int column) const
{
    const int line = grup->isGirat() ? row : column;
    if (line < 0 || line >= static_cast<int>(bitLines.size())) {
        return -1;
    }
    return bitLines[line];
}

void CPanelBitGrup::showCell(int row, int column, bool set)
{
    grid->SetCellValue(row, column, set ? SetCell : ClearCell);
}

void CPanelBitGrup::toggleCell(int row, int column)
{
    if (grup == nullptr || grid == nullptr) {
        return;
    }
    CCodi* code = cellCode(row, column);
    const int bit = cellBit(row, column);
    if (code == nullptr || bit < 0) {
        return;
    }
    const uint8_t* current = code->valueToBytes();
    if (current == nullptr) {
        return;
    }
    uint8_t bytes[CCodi::ConversionSize];
    std::copy(current, current + CCodi::ConversionSize, bytes);
    bytes[0] ^= static_cast<uint8_t>(1u << bit);
    code->setValueFromBytes(bytes);
    // The cell shows what the code now holds, also when it refused the byte.
    showCell(row, column, (firstByte(*code) & (1u << bit)) != 0);
}

void CPanelBitGrup::toggleSelection()
{
    if (grup == nullptr || grid == nullptr) {
        return;
    }
    if (!grid->IsSelection()) {
        toggleCell(grid->GetGridCursorRow(), grid->GetGridCursorCol());
        return;
    }
    for (int column = 0; column < grid->GetNumberCols(); ++column) {
        for (int row = 0; row < grid->GetNumberRows(); ++row) {
            if (grid->IsInSelection(row, column)) {
                toggleCell(row, column);
            }
        }
    }
}

void CPanelBitGrup::onCellLeftDClick(wxGridEvent&)
{
    if (grup != nullptr && grid != nullptr) {
        toggleCell(grid->GetGridCursorRow(), grid->GetGridCursorCol());
    }
}

void CPanelBitGrup::onCellRightClick(wxGridEvent&)
{
    if (grup != nullptr && grid != nullptr) {
        toggleSelection();
    }
}

void CPanelBitGrup::onKeyDown(wxKeyEvent& event)
{
    // The grid offers every key pressed in it to this panel first. The space
    // bar toggles and goes no further; every other key goes back to the
    // grid, whose arrows move the cursor and whose Tab walks along a line.
    if (grup == nullptr || grid == nullptr) {
        event.Skip();
        return;
    }
    if (event.GetKeyCode() == SpaceKey) {
        toggleSelection();
        return;
    }
    // Past the end of a line Tab leaves the grid for the next control, and
    // Shift+Tab before its start for the one before: the grid's own way out
    // ends among its own label windows.
    const bool forward = !event.ShiftDown();
    const int column = grid->GetGridCursorCol();
    const bool atBorder = forward ? column >= grid->GetNumberCols() - 1 : column <= 0;
    if (event.GetKeyCode() == WXK_TAB && atBorder && !event.ControlDown() && !event.AltDown()) {
        if (wxWindow* next = neighbour(forward)) {
            next->SetFocusFromKbd();
            return;
        }
    }
    event.Skip();
}

wxWindow* CPanelBitGrup::neighbour(bool forward) const
{
    auto* self = const_cast<CPanelBitGrup*>(this);
    auto step = [forward](wxWindow* window) { return forward ? window->GetNextSibling() : window->GetPrevSibling(); };
    // The first control inside a window (the window itself included) that
    // shows the focus and lets the keyboard go on from it. A panel is only a
    // box of controls: it shows no focus, and GTK keeps the keyboard in one
    // whose controls are all disabled (the keypad bar while not connected),
    // so the keyboard goes to its controls or past it, never to it.
    std::function<wxWindow*(wxWindow*)> firstIn = [&](wxWindow* window) -> wxWindow* {
        if (window == self || !window->IsShown() || !window->IsEnabled()) {
            return nullptr;
        }
        const wxWindowList& children = window->GetChildren();
        if (!children.empty()) {
            for (wxWindow* child = forward ? children.front() : children.back(); child != nullptr;
                 child = step(child)) {
                if (wxWindow* inside = firstIn(child)) {
                    return inside;
                }
            }
            // A control made of windows of its own (the tree, a grid) takes
            // the focus through one of them.
            return nullptr;
        }
        return dynamic_cast<wxPanel*>(window) == nullptr && window->CanAcceptFocusFromKeyboard() ? window : nullptr;
    };
    wxWindow* level = self;
    for (; !level->IsTopLevel() && level->GetParent() != nullptr; level = level->GetParent()) {
        for (wxWindow* next = step(level); next != nullptr; next = step(next)) {
            if (wxWindow* found = firstIn(next)) {
                return found;
            }
        }
    }
    // Nothing after the grid: the keyboard goes round to the window's first
    // control (its last, going back), as GTK's own Tab does.
    return firstIn(level);
}
