#include "panels/programming/CPanelFlashGrup.h"

#include "panels/toolkit/Text1252.h"
#include "panels/toolkit/TypedText.h"
#include "model/CCodi.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "model/Helpers.h"
#include "panels/programming/CPanelFitxer.h"
#include "panels/programming/CPanelWebserver.h"
#include "panels/programming/DeferredRows.h"
#include "panels/programming/PanelGeometry.h"

#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

const wxSize CPanelFlashGrup::DefaultSize(300, 150);

CPanelFlashGrup::CPanelFlashGrup(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                 long style, const wxString& name)
    : wxPanel(parent, id, PanelGeometry::position(pos), PanelGeometry::size(size, DefaultSize), style, name)
{
    sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    fileRows = std::make_unique<DeferredRows>(this, sizer);
}

CPanelFlashGrup::~CPanelFlashGrup() = default;

bool CPanelFlashGrup::setFlashGrup(CFlashGrup* group)
{
    flashGrup = group;
    if (flashGrup == nullptr) {
        return true;
    }
    if (flashGrup->getKind() == CFlashGrup::KindTable) {
        buildGrid();
    } else {
        buildFileRows();
    }
    return true;
}

void CPanelFlashGrup::buildGrid()
{
    const int rows = std::max(flashGrup->getElementCount(), 0);
    const int columns = flashGrup->getColumnCount();
    grid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    grid->CreateGrid(rows, columns, wxGrid::wxGridSelectCells);
    for (int c = 0; c < columns; ++c) {
        grid->SetColLabelValue(c, toWx(flashGrup->getColumnDescr(c)));
    }
    // Elements are numbered as the panel's memory map counts them, in
    // decimal and in hexadecimal.
    for (int r = 0; r < rows; ++r) {
        grid->SetRowLabelValue(r, toWx(intToString(r) + " : 0x" + intToHexString(r)));
    }
    showValues();
    grid->SetRowLabelSize(RowLabelWidth);
    grid->SetDefaultCellAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    grid->AutoSizeColumns(true);
    grid->AutoSizeRows(true);
    grid->EnableDragGridSize(false);
    grid->EnableDragRowSize(false);
    grid->EnableEditing(true);
    grid->ForceRefresh();
    sizer->Add(grid, 1, wxEXPAND, 0);
    sizer->Layout();
}

void CPanelFlashGrup::buildFileRows()
{
    for (int i = 0; i < flashGrup->getFileCount(); ++i) {
        CFitxer* file = flashGrup->getFile(i);
        if (file == nullptr) {
            continue;
        }
        if (file->isRom()) {
            const size_t slot = webserverRows.size();
            webserverRows.push_back(nullptr);
            fileRows->add(
                1,
                [this, file, slot](wxWindow* parent) {
                    auto* row = new CPanelWebserver(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                    wxNO_BORDER, "scrolledWindow");
                    row->setFitxer(file);
                    webserverRows[slot] = row;
                    return row;
                },
                wxEXPAND | wxBOTTOM, 5);
        } else {
            const size_t slot = fitxerRows.size();
            fitxerRows.push_back(nullptr);
            fileRows->add(
                0,
                [this, file, slot](wxWindow* parent) {
                    auto* row = new CPanelFitxer(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                                 "scrolledWindow");
                    row->setFitxer(file);
                    fitxerRows[slot] = row;
                    return row;
                },
                wxEXPAND | wxBOTTOM, 5);
        }
    }
    // The default size placed the panel; its height on the page is that of
    // its rows, so that the page scrolls down to the last file.
    SetMinSize(wxDefaultSize);
    sizer->Layout();
}

const std::vector<CPanelFitxer*>& CPanelFlashGrup::getFitxerRows()
{
    laidOut(fileRows->buildAll());
    return fitxerRows;
}

const std::vector<CPanelWebserver*>& CPanelFlashGrup::getWebserverRows()
{
    laidOut(fileRows->buildAll());
    return webserverRows;
}

int CPanelFlashGrup::getBuiltRowCount() const
{
    return fileRows->getBuiltCount();
}

int CPanelFlashGrup::buildRowsIn(int top, int bottom)
{
    return laidOut(fileRows->buildIn(top, bottom));
}

int CPanelFlashGrup::buildRowsBeside(wxWindow* focused)
{
    return laidOut(fileRows->buildBeside(focused));
}

int CPanelFlashGrup::laidOut(int built)
{
    if (built > 0) {
        sizer->Layout();
    }
    return built;
}

bool CPanelFlashGrup::showValues()
{
    if (flashGrup == nullptr) {
        return false;
    }
    if (flashGrup->getKind() == CFlashGrup::KindTable) {
        if (grid == nullptr) {
            return false;
        }
        for (int r = 0; r < grid->GetNumberRows(); ++r) {
            for (int c = 0; c < grid->GetNumberCols(); ++c) {
                grid->SetCellValue(r, c, toWx(flashGrup->getColumnText(r, c)));
            }
        }
        return true;
    }
    // Rows not built yet show their files once built.
    for (CPanelFitxer* row : fitxerRows) {
        if (row != nullptr) {
            row->showValues();
        }
    }
    for (CPanelWebserver* row : webserverRows) {
        if (row != nullptr) {
            row->showValues();
        }
    }
    return true;
}

bool CPanelFlashGrup::readValues()
{
    if (flashGrup == nullptr) {
        return false;
    }
    if (flashGrup->getKind() == CFlashGrup::KindTable) {
        if (grid == nullptr) {
            return false;
        }
        // A cell still being typed into belongs to the table too.
        if (grid->IsCellEditControlEnabled()) {
            grid->SaveEditControlValue();
        }
        // Only cells whose text differs from what the element holds are
        // written: bytes a column does not read back as they are (an erased
        // flash name) would otherwise change by merely leaving the page, and
        // the table would no longer verify against the panel it came from.
        // A text its column cannot hold as typed is refused and the cell shows
        // the element's own again.
        bool taken = true;
        for (int r = 0; r < grid->GetNumberRows(); ++r) {
            for (int c = 0; c < grid->GetNumberCols(); ++c) {
                const std::string stored = flashGrup->getColumnText(r, c);
                // A refusal names the cell: its column, and its row as the
                // row labels count.
                const std::string cell = flashGrup->getColumnDescr(c) + " in row " + intToString(r);
                std::string text;
                if (!TypedText::take(grid->GetCellValue(r, c), text, cell)) {
                    grid->SetCellValue(r, c, toWx(stored));
                    taken = false;
                    continue;
                }
                if (text == stored) {
                    continue;
                }
                const std::string fault = flashGrup->getColumn(c)->valueFault(text);
                if (!fault.empty()) {
                    grid->SetCellValue(r, c, toWx(stored));
                    wxMessageBox(toWx(invalidValueText(text, cell, fault)), "Error", wxOK | wxCENTRE);
                    taken = false;
                    continue;
                }
                flashGrup->setColumnValue(r, c, text);
            }
        }
        return taken;
    }
    // Rows not built yet hold no edits.
    for (CPanelFitxer* row : fitxerRows) {
        if (row != nullptr) {
            row->readValues();
        }
    }
    for (CPanelWebserver* row : webserverRows) {
        if (row != nullptr) {
            row->readValues();
        }
    }
    return true;
}
