#include "panels/programming/CPanelEdit.h"

#include "panels/toolkit/Text1252.h"
#include "model/CCodi.h"
#include "panels/monitoring/CPanelEstat.h"
#include "panels/monitoring/CPanelEvents.h"
#include "panels/monitoring/CPanelGrafic.h"
#include "panels/monitoring/CPanelMesura.h"
#include "panels/monitoring/CPanelVR.h"
#include "panels/programming/CPanelBitGrup.h"
#include "panels/programming/CPanelCodi.h"
#include "panels/programming/CPanelDades.h"
#include "panels/programming/CPanelFlashGrup.h"
#include "panels/programming/DeferredRows.h"
#include "panels/programming/PanelGeometry.h"

#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

const wxSize CPanelEdit::DefaultSize(400, 300);

namespace {

// Destroying a child window also takes it out of the sizer.
template <class Page>
void destroyPage(Page*& page)
{
    if (page != nullptr) {
        page->Destroy();
        page = nullptr;
    }
}

// A pass over the rows built so far: a row not built yet holds no edits, and
// shows its record once built.
template <class Row, class Pass>
void eachBuilt(const DeferredRows& rows, Pass pass)
{
    for (int i = 0; i < rows.count(); ++i) {
        if (auto* row = static_cast<Row*>(rows.getBuilt(i))) {
            pass(row);
        }
    }
}

} // namespace

CPanelEdit::CPanelEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name)
    : wxScrolledWindow(parent, id, PanelGeometry::position(pos), PanelGeometry::size(size, DefaultSize), style,
                       name)
{
    init();
}

CPanelEdit::~CPanelEdit()
{
    clear();
}

void CPanelEdit::init()
{
    SetBackgroundColour(wxColour(255, 255, 255));
    sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    codiRows = std::make_unique<DeferredRows>(this, sizer);
    mesuraRows = std::make_unique<DeferredRows>(this, sizer);
    Bind(wxEVT_CHILD_FOCUS, &CPanelEdit::onChildFocus, this);
    SetScrollRate(20, 20);
    // A page wider than its window (the state page beside a wide tree, or
    // in a small window) scrolls sideways as well: its right-hand column
    // holds commands.
    ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_DEFAULT);
    Scroll(0, 0);
    Show(true);
    Refresh();
}

void CPanelEdit::setTitle(const std::string& text)
{
    if (title == nullptr) {
        title = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_CENTRE | wxBORDER_SIMPLE);
        sizer->Add(title, 0, wxEXPAND | wxALL, 5);
    }
    title->SetLabel(toWx(text));
    title->SetFont(wxFont(wxFontInfo(14).Family(wxFONTFAMILY_SWISS).FaceName("Arial")));
    sizer->Layout();
    Refresh();
    FitInside();
}

void CPanelEdit::stack(wxWindow* panel, int proportion, int flags)
{
    sizer->Add(panel, proportion, flags, 5);
    layoutOutsideAssembly();
}

void CPanelEdit::stackWhole(wxWindow* panel)
{
    // Its controls stand side by side at the width they need: a narrower
    // panel would squeeze them or cut the right-hand ones off, so the page
    // scrolls sideways over it instead. Pages of lists, grids and maps keep
    // giving way to the window, and scroll their contents themselves.
    panel->SetMinSize(wxSize(wxDefaultCoord, panel->GetMinSize().GetHeight()));
    stack(panel, 1, wxEXPAND | wxALL);
}

void CPanelEdit::layoutOutsideAssembly()
{
    // Laying the page out goes over every panel on it: done for each of a
    // group's hundreds of rows, opening the group would cost the square of
    // its size.
    if (assemblies == 0) {
        layoutPage();
    }
}

void CPanelEdit::layoutPage()
{
    placeStack();
    showRowsInView();
}

void CPanelEdit::placeStack()
{
    // The stack's last origin is stale once the page has scrolled.
    sizer->SetDimension(CalcScrolledPosition(wxPoint(0, 0)), sizer->GetSize());
    FitInside();
}

bool CPanelEdit::Layout()
{
    const bool done = wxScrolledWindow::Layout();
    showRowsInView();
    return done;
}

void CPanelEdit::ScrollWindow(int dx, int dy, const wxRect* rect)
{
    wxScrolledWindow::ScrollWindow(dx, dy, rect);
    showRowsInView();
}

void CPanelEdit::showRowsInView()
{
    if (showingRows || assemblies > 0 || codiRows == nullptr) {
        return;
    }
    showingRows = true;
    // Each pass settles the rows built by the last; a handful of passes
    // covers any mix of heights.
    for (int pass = 0; pass < 8 && buildRowsInView() > 0; ++pass) {
        placeStack();
    }
    showingRows = false;
}

int CPanelEdit::buildRowsInView()
{
    // The view's band in the coordinates the stack was last placed in.
    const int scrolled = -CalcScrolledPosition(wxPoint(0, 0)).y;
    const int top = sizer->GetPosition().y + scrolled;
    const int bottom = top + GetClientSize().GetHeight();
    int built = codiRows->buildIn(top, bottom) + mesuraRows->buildIn(top, bottom);
    if (flashGrupPanel != nullptr) {
        if (wxSizerItem* item = sizer->GetItem(flashGrupPanel)) {
            const int offset = item->GetRect().GetTop();
            built += flashGrupPanel->buildRowsIn(top - offset, bottom - offset);
        }
    }
    return built;
}

void CPanelEdit::onChildFocus(wxChildFocusEvent& event)
{
    event.Skip();
    // The rows go by the focused control itself: the event may name one of
    // its parents.
    wxWindow* focused = wxWindow::FindFocus();
    if (focused == nullptr) {
        focused = event.GetWindow();
    }
    int built = codiRows->buildBeside(focused) + mesuraRows->buildBeside(focused);
    if (flashGrupPanel != nullptr) {
        built += flashGrupPanel->buildRowsBeside(focused);
    }
    if (built > 0) {
        layoutOutsideAssembly();
    }
    if (focused != nullptr && assemblies == 0) {
        scrollIntoView(focused);
    }
}

namespace {

// The scroll position, in whole units, that shows the band first..last of a
// view size pixels long now scrolled by scrolled pixels: back to the start of
// what lies before the view, or on just far enough to show the end of what
// lies after it; wxDefaultCoord when the band is in view already.
int unitShowing(int first, int last, int size, int scrolled, int unit)
{
    if (unit <= 0 || (first >= 0 && last < size)) {
        return wxDefaultCoord;
    }
    if (first < 0 || last - first + 1 > size) {
        return std::max((scrolled + first) / unit, 0);
    }
    return std::max((scrolled + last + 1 - size + unit - 1) / unit, 0);
}

} // namespace

void CPanelEdit::scrollIntoView(wxWindow* focused)
{
    // Where the control lies in the view, from the places the sizers gave
    // it and its parents (the screen learns of them some turns later). The
    // whole row is shown when it fits, as Tab moves from row to row; across,
    // the control itself is shown, as a row may be wider than the view.
    wxRect rect(focused->GetPosition(), focused->GetSize());
    wxWindow* row = focused;
    for (wxWindow* parent = focused->GetParent(); parent != this; parent = parent->GetParent()) {
        if (parent == nullptr) {
            return;
        }
        rect.Offset(parent->GetPosition() + parent->GetClientAreaOrigin());
        row = parent;
    }
    const wxSize view = GetClientSize();
    wxRect band = rect;
    if (row != focused && row->GetSize().GetHeight() <= view.GetHeight()) {
        band = row->GetRect();
    }
    int unitX = 0;
    int unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxPoint scrolled = CalcUnscrolledPosition(wxPoint(0, 0));
    const int column = unitShowing(rect.GetLeft(), rect.GetRight(), view.GetWidth(), scrolled.x, unitX);
    const int line = unitShowing(band.GetTop(), band.GetBottom(), view.GetHeight(), scrolled.y, unitY);
    if (column != wxDefaultCoord || line != wxDefaultCoord) {
        Scroll(column, line);
    }
}

void CPanelEdit::beginAssembly()
{
    ++assemblies;
}

void CPanelEdit::endAssembly()
{
    if (assemblies == 0 || --assemblies > 0) {
        return;
    }
    const wxSize client = GetClientSize();
    layoutPage();
    // Fitting may bring the scroll bar, which narrows the page: the stack is
    // fitted again to the width left, as when the bar comes while panels are
    // still being added one by one.
    if (GetClientSize() != client) {
        layoutPage();
    }
}

int CPanelEdit::addCodiPanel(CCodi* codi)
{
    // A bit mask is a box of eight lines, every other code one line.
    const int kind = codi != nullptr && codi->getType() == CCodi::TypeBitmask ? 1 : 0;
    codiRows->add(
        kind,
        [codi](wxWindow* parent) {
            auto* row = new CPanelCodi(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                       "scrolledWindow");
            row->setCodi(codi);
            return row;
        },
        wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    codis.push_back(codi);
    layoutOutsideAssembly();
    return static_cast<int>(codis.size()) - 1;
}

int CPanelEdit::addMesuraPanel(CMesura* measure)
{
    mesuraRows->add(
        0,
        [measure](wxWindow* parent) {
            auto* row = new CPanelMesura(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                         "scrolledWindow");
            row->setMesura(measure);
            return row;
        },
        wxEXPAND | wxALL, 5);
    mesures.push_back(measure);
    layoutOutsideAssembly();
    return static_cast<int>(mesures.size()) - 1;
}

bool CPanelEdit::addBitGrupPanel(CGrup* group)
{
    bitGrupPanel = new CPanelBitGrup(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                     "scrolledWindow");
    bitGrupPanel->setGrup(group);
    stack(bitGrupPanel, 1, wxEXPAND | wxALL);
    return true;
}

bool CPanelEdit::addDadesPanel(CDades* dades)
{
    dadesPanel = new CPanelDades(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "scrolledWindow");
    dadesPanel->setDades(dades);
    stackWhole(dadesPanel);
    return true;
}

bool CPanelEdit::addEstatPanel(CEstat* state, CGestor* gestor, CGrup* zoneAlias, CGrup* areaAlias,
                               CGrup* outputAlias)
{
    estatPanel = new CPanelEstat(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "scrolledWindow");
    estatPanel->setNames(zoneAlias, areaAlias, outputAlias);
    // The page builds itself before it knows the controller.
    estatPanel->setState(state);
    estatPanel->setGestor(gestor);
    stackWhole(estatPanel);
    return true;
}

bool CPanelEdit::addGraficPanel(CEstat* state, CGestor* gestor, CGrup* zoneAlias, CGrup* areaAlias,
                                CGrup* outputAlias)
{
    graficPanel = new CPanelGrafic(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                   "scrolledWindow");
    graficPanel->setNames(zoneAlias, areaAlias, outputAlias);
    graficPanel->setGestor(gestor);
    graficPanel->setState(state);
    stack(graficPanel, 1, wxEXPAND | wxALL);
    return true;
}

bool CPanelEdit::addVRPanel(CEstat* state)
{
    vrPanel = new CPanelVR(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "scrolledWindow");
    vrPanel->setState(state);
    stack(vrPanel, 1, wxEXPAND | wxALL);
    return true;
}

bool CPanelEdit::addEventsPanel(CEvents* events, CGrup* zoneAlias, CGrup* areaAlias, CGrup* userAlias)
{
    eventsPanel = new CPanelEvents(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "scrolledWindow");
    eventsPanel->setNames(zoneAlias, areaAlias, userAlias);
    eventsPanel->setEvents(events);
    stack(eventsPanel, 1, wxEXPAND | wxALL);
    return true;
}

bool CPanelEdit::addFlashGrupPanel(CFlashGrup* flashGroup)
{
    flashGrupPanel = new CPanelFlashGrup(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                         "scrolledWindow");
    flashGrupPanel->setFlashGrup(flashGroup);
    stack(flashGrupPanel, 1, wxEXPAND | wxALL);
    return true;
}

CCodi* CPanelEdit::getCodi(int i) const
{
    if (i < 0 || i >= static_cast<int>(codis.size())) {
        return nullptr;
    }
    return codis[i];
}

CMesura* CPanelEdit::getMesura(int i) const
{
    if (i < 0 || i >= static_cast<int>(mesures.size())) {
        return nullptr;
    }
    return mesures[i];
}

CDades* CPanelEdit::getDades()
{
    return dadesPanel != nullptr ? dadesPanel->getDades() : nullptr;
}

CEstat* CPanelEdit::getEstat() const
{
    return estatPanel != nullptr ? estatPanel->getState() : nullptr;
}

CGrup* CPanelEdit::getBitGrup() const
{
    return bitGrupPanel != nullptr ? bitGrupPanel->getGrup() : nullptr;
}

CFlashGrup* CPanelEdit::getFlashGrup() const
{
    return flashGrupPanel != nullptr ? flashGrupPanel->getFlashGrup() : nullptr;
}

CEstat* CPanelEdit::getVREstat() const
{
    return vrPanel != nullptr ? vrPanel->getState() : nullptr;
}

CEvents* CPanelEdit::getEvents() const
{
    return eventsPanel != nullptr ? eventsPanel->getEvents() : nullptr;
}

CPanelCodi* CPanelEdit::getCodiRow(int i)
{
    const bool built = codiRows->getBuilt(i) != nullptr;
    wxWindow* row = codiRows->get(i);
    if (row != nullptr && !built) {
        layoutOutsideAssembly();
    }
    return static_cast<CPanelCodi*>(row);
}

int CPanelEdit::getBuiltRowCount() const
{
    return codiRows->getBuiltCount() + mesuraRows->getBuiltCount();
}

// Both passes go over the panels in the same order: one panel that cannot
// write back or redraw leaves the others unaffected. A refusal is reported
// once every panel has had its turn.
bool CPanelEdit::readAll()
{
    bool taken = true;
    eachBuilt<CPanelCodi>(*codiRows, [&taken](CPanelCodi* row) { taken = row->readValues() && taken; });
    eachBuilt<CPanelMesura>(*mesuraRows, [&taken](CPanelMesura* row) { taken = row->readValues() && taken; });
    if (estatPanel != nullptr) {
        taken = estatPanel->readValues() && taken;
    }
    if (bitGrupPanel != nullptr) {
        taken = bitGrupPanel->readValues() && taken;
    }
    if (vrPanel != nullptr) {
        taken = vrPanel->readValues() && taken;
    }
    if (eventsPanel != nullptr) {
        taken = eventsPanel->readValues() && taken;
    }
    if (dadesPanel != nullptr) {
        taken = dadesPanel->readValues() && taken;
    }
    if (flashGrupPanel != nullptr) {
        taken = flashGrupPanel->readValues() && taken;
    }
    if (graficPanel != nullptr) {
        taken = graficPanel->readValues() && taken;
    }
    return taken;
}

void CPanelEdit::showAll()
{
    eachBuilt<CPanelCodi>(*codiRows, [](CPanelCodi* row) { row->showValues(); });
    eachBuilt<CPanelMesura>(*mesuraRows, [](CPanelMesura* row) { row->showValues(); });
    if (estatPanel != nullptr) {
        estatPanel->showValues();
    }
    if (bitGrupPanel != nullptr) {
        bitGrupPanel->showValues();
    }
    if (vrPanel != nullptr) {
        vrPanel->showValues();
    }
    if (eventsPanel != nullptr) {
        eventsPanel->showValues();
    }
    if (dadesPanel != nullptr) {
        dadesPanel->showValues();
    }
    if (flashGrupPanel != nullptr) {
        flashGrupPanel->showValues();
    }
    if (graficPanel != nullptr) {
        graficPanel->showValues();
    }
    // What a page shows may change its height (a warning set or cleared):
    // the scroll area follows.
    layoutOutsideAssembly();
}

void CPanelEdit::clear()
{
    codiRows->clear();
    codis.clear();
    mesuraRows->clear();
    mesures.clear();
    destroyPage(estatPanel);
    destroyPage(bitGrupPanel);
    destroyPage(vrPanel);
    destroyPage(eventsPanel);
    destroyPage(dadesPanel);
    destroyPage(flashGrupPanel);
    destroyPage(graficPanel);
    if (title != nullptr) {
        title->Destroy();
        title = nullptr;
    }
    sizer->Layout();
    Layout();
    FitInside();
}
