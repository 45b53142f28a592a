#pragma once
// The editing page: the right-hand pane of the main window, a scrolled window
// that shows the selected tree item as a title above a stack of panels, each
// bound to one record of the installation. The controller assembles it,
// commits it into the records, redraws it and empties it. The page owns its
// panels; the panels only point at their records. Code and measure rows, like
// a files group's file rows, are built as they come into view.

#include "controller/IPage.h"

#include <wx/scrolwin.h>

#include <memory>
#include <vector>

class CPanelBitGrup;
class CPanelCodi;
class CPanelDades;
class CPanelEstat;
class CPanelEvents;
class CPanelFlashGrup;
class CPanelGrafic;
class CPanelMesura;
class CPanelVR;
class DeferredRows;
class wxBoxSizer;
class wxChildFocusEvent;
class wxStaticText;

class CPanelEdit : public wxScrolledWindow, public IPage {
public:
    static const wxSize DefaultSize;

    CPanelEdit(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxVSCROLL | wxSUNKEN_BORDER,
               const wxString& name = "scrolledWindow");
    ~CPanelEdit() override;

    // IPage
    bool readAll() override;
    void showAll() override;
    void clear() override;
    void setTitle(const std::string& text) override;
    void beginAssembly() override;
    void endAssembly() override;
    CDades* getDades() override;
    bool addDadesPanel(CDades* dades) override;
    int addCodiPanel(CCodi* codi) override;
    bool addBitGrupPanel(CGrup* group) override;
    bool addFlashGrupPanel(CFlashGrup* flashGroup) override;
    int addMesuraPanel(CMesura* measure) override;
    bool addVRPanel(CEstat* state) override;
    bool addEstatPanel(CEstat* state, CGestor* gestor, CGrup* zoneAlias, CGrup* areaAlias,
                       CGrup* outputAlias) override;
    bool addGraficPanel(CEstat* state, CGestor* gestor, CGrup* zoneAlias, CGrup* areaAlias,
                        CGrup* outputAlias) override;
    bool addEventsPanel(CEvents* events, CGrup* zoneAlias, CGrup* areaAlias, CGrup* userAlias) override;

    // The code of row i; null outside the rows.
    CCodi* getCodi(int i) const;
    int getCodiRowCount() const { return static_cast<int>(codis.size()); }
    // Row i, built now if it has not come into view yet; null outside the
    // rows.
    CPanelCodi* getCodiRow(int i);
    // Code and measure rows built so far.
    int getBuiltRowCount() const;
    // The measure of measure row i; null outside the rows.
    CMesura* getMesura(int i) const;
    int getMesuraRowCount() const { return static_cast<int>(mesures.size()); }

    // Rows are built as the page scrolls over them, and when it grows.
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;
    bool Layout() override;
    // The records of the pages shown; null when the page is absent.
    CEstat* getEstat() const;
    CEstat* getVREstat() const;
    CGrup* getBitGrup() const;
    CEvents* getEvents() const;
    CFlashGrup* getFlashGrup() const;
    CPanelEstat* getEstatPanel() const { return estatPanel; }
    CPanelBitGrup* getBitGrupPanel() const { return bitGrupPanel; }
    CPanelVR* getVRPanel() const { return vrPanel; }
    CPanelEvents* getEventsPanel() const { return eventsPanel; }
    CPanelDades* getDadesPanel() const { return dadesPanel; }
    CPanelGrafic* getGraficPanel() const { return graficPanel; }
    CPanelFlashGrup* getFlashGrupPanel() const { return flashGrupPanel; }
    // The title line; null while the page has none.
    wxStaticText* getTitle() const { return title; }

private:
    void init();
    // Appends a panel to the stack and, outside an assembly, lays the page
    // out again.
    void stack(wxWindow* panel, int proportion, int flags);
    // The same for a page of controls side by side, never narrower than
    // they need.
    void stackWhole(wxWindow* panel);
    // The page laid out again unless an assembly will do it at its end.
    void layoutOutsideAssembly();
    // Sizer layout and scroll area fitted to the stack, then the rows that
    // came into view built.
    void layoutPage();
    // The stack placed from the scrolled origin and the scroll area fitted.
    void placeStack();
    // Builds the rows in view, the flash group's file rows too, placing the
    // stack again after each pass that built any (a built row may not be of
    // its space's height).
    void showRowsInView();
    int buildRowsInView();
    // The rows beside a newly focused one are built, so that Tab and
    // Shift+Tab reach them, and the focused control is brought into view.
    void onChildFocus(wxChildFocusEvent& event);
    // Scrolls the page so that the focused control, or its whole row when
    // that fits, is in view: the keyboard never edits out of sight.
    void scrollIntoView(wxWindow* focused);

    wxBoxSizer* sizer = nullptr;
    wxStaticText* title = nullptr;
    std::unique_ptr<DeferredRows> codiRows;
    std::unique_ptr<DeferredRows> mesuraRows;
    // The records of the rows, built or not.
    std::vector<CCodi*> codis;
    std::vector<CMesura*> mesures;
    CPanelEstat* estatPanel = nullptr;
    CPanelBitGrup* bitGrupPanel = nullptr;
    CPanelVR* vrPanel = nullptr;
    CPanelEvents* eventsPanel = nullptr;
    CPanelDades* dadesPanel = nullptr;
    CPanelGrafic* graficPanel = nullptr;
    CPanelFlashGrup* flashGrupPanel = nullptr;
    // Assemblies begun and not yet ended; the page is laid out when the last
    // one ends.
    int assemblies = 0;
    // Set while rows in view are being built: placing the stack may scroll.
    bool showingRows = false;
};
