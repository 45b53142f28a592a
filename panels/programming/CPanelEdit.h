#pragma once
// The editing page: the right-hand pane of the main window, a scrolled window
// that shows the selected tree item as a title above a stack of panels, each
// bound to one record of the installation. The controller assembles it,
// commits it into the records, redraws it and empties it. The page owns its
// panels; the panels only point at their records.

#include "controller/IPage.h"

#include <wx/scrolwin.h>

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
class wxBoxSizer;
class wxStaticText;

class CPanelEdit : public wxScrolledWindow, public IPage {
public:
    static const wxSize DefaultSize;

    CPanelEdit(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxVSCROLL | wxSUNKEN_BORDER,
               const wxString& name = "scrolledWindow");
    ~CPanelEdit() override;

    // IPage
    void readAll() override;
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
    int getCodiRowCount() const { return static_cast<int>(codiRows.size()); }
    CPanelCodi* getCodiRow(int i) const;
    // The measure of measure row i; null outside the rows.
    CMesura* getMesura(int i) const;
    int getMesuraRowCount() const { return static_cast<int>(mesuraRows.size()); }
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
    // Sizer layout and scroll area fitted to the stack.
    void layoutPage();

    wxBoxSizer* sizer = nullptr;
    wxStaticText* title = nullptr;
    std::vector<CPanelCodi*> codiRows;
    std::vector<CPanelMesura*> mesuraRows;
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
};
