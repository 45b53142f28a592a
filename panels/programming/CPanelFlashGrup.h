#pragma once
// A flash group on the editing page: a table group as one editable grid (a
// row per element, a column per column code), a files group as one row per
// file, web-server images with their own row. Grid edits and file rows wait
// for the page's commit pass; the controller does the transfers.

#include <wx/panel.h>

#include <memory>
#include <vector>

class CFlashGrup;
class CPanelFitxer;
class CPanelWebserver;
class DeferredRows;
class wxBoxSizer;
class wxGrid;

class CPanelFlashGrup : public wxPanel {
public:
    static const wxSize DefaultSize;
    static constexpr int RowLabelWidth = 100;

    CPanelFlashGrup(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                    const wxString& name = wxPanelNameStr);
    ~CPanelFlashGrup() override;

    // Binds the group (lent by its component) and builds the grid or the
    // file rows; the shape is the group's kind now.
    bool setFlashGrup(CFlashGrup* group);
    CFlashGrup* getFlashGrup() const { return flashGrup; }

    // Controls := the group's cells or files; false without a group, or a
    // table group without its grid.
    bool showValues();
    // The group := the controls; false in the same cases, and when a cell
    // was refused because its column cannot hold the text as it stands (told
    // in a message box, the cell showing the element's text again).
    bool readValues();

    wxGrid* getGrid() const { return grid; }
    // Every file row, each built now if it has not come into view yet.
    const std::vector<CPanelFitxer*>& getFitxerRows();
    const std::vector<CPanelWebserver*>& getWebserverRows();
    int getBuiltRowCount() const;

    // A files group's rows are built as they come into view: the page that
    // scrolls over this panel builds those meeting the band [top, bottom) of
    // this panel's client area, and those beside a newly focused row. Each
    // returns how many it built, the panel laid out again when any.
    int buildRowsIn(int top, int bottom);
    int buildRowsBeside(wxWindow* focused);

private:
    void buildGrid();
    void buildFileRows();
    // The rows laid out again when any were built; built.
    int laidOut(int built);

    CFlashGrup* flashGrup = nullptr;
    wxGrid* grid = nullptr;
    wxBoxSizer* sizer = nullptr;
    std::unique_ptr<DeferredRows> fileRows;
    // In the order of their files; null until built.
    std::vector<CPanelFitxer*> fitxerRows;
    std::vector<CPanelWebserver*> webserverRows;
};
