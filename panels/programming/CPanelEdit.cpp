#include "panels/programming/CPanelEdit.h"

#include "app/Text1252.h"
#include "panels/programming/CPanelCodi.h"
#include "panels/programming/PanelGeometry.h"

#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

const wxSize CPanelEdit::DefaultSize(400, 300);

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
    SetScrollRate(20, 20);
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
    sizer->Layout();
    FitInside();
}

int CPanelEdit::addCodiPanel(CCodi* codi)
{
    auto* row = new CPanelCodi(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "scrolledWindow");
    row->setCodi(codi);
    stack(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM);
    codiRows.push_back(row);
    return static_cast<int>(codiRows.size()) - 1;
}

// The pages below come with their own panels; until then the page stays
// without them and the tree item shows its title alone.
bool CPanelEdit::addDadesPanel(CDades*)
{
    return true;
}

bool CPanelEdit::addBitGrupPanel(CGrup*)
{
    return true;
}

bool CPanelEdit::addFlashGrupPanel(CFlashGrup*)
{
    return true;
}

int CPanelEdit::addMesuraPanel(CMesura*)
{
    return -1;
}

bool CPanelEdit::addVRPanel(CEstat*)
{
    return true;
}

bool CPanelEdit::addEstatPanel(CEstat*, CGestor*, CGrup*, CGrup*, CGrup*)
{
    return true;
}

bool CPanelEdit::addGraficPanel(CEstat*, CGestor*, CGrup*, CGrup*, CGrup*)
{
    return true;
}

bool CPanelEdit::addEventsPanel(CEvents*, CGrup*, CGrup*, CGrup*)
{
    return true;
}

CDades* CPanelEdit::getDades()
{
    return nullptr;
}

CCodi* CPanelEdit::getCodi(int i) const
{
    CPanelCodi* row = getCodiRow(i);
    return row != nullptr ? row->getCodi() : nullptr;
}

CPanelCodi* CPanelEdit::getCodiRow(int i) const
{
    if (i < 0 || i >= static_cast<int>(codiRows.size())) {
        return nullptr;
    }
    return codiRows[i];
}

void CPanelEdit::readAll()
{
    for (CPanelCodi* row : codiRows) {
        row->readValues();
    }
}

void CPanelEdit::showAll()
{
    for (CPanelCodi* row : codiRows) {
        row->showValues();
    }
}

void CPanelEdit::clear()
{
    // Destroying a child window also takes it out of the sizer.
    for (CPanelCodi* row : codiRows) {
        row->Destroy();
    }
    codiRows.clear();
    if (title != nullptr) {
        title->Destroy();
        title = nullptr;
    }
    sizer->Layout();
    Layout();
    FitInside();
}
