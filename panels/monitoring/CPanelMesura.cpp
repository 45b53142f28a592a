/*
 * Shows one measure as a description label beside a value label. setMesura() stores the borrowed
 * pointer and has build() replace both labels; from then on showValues() refreshes the value text
 * alone, so the description stays as it was when bound. The labels are child windows of this
 * panel, and the sizer made in the constructor only places them.
 */
#include "panels/monitoring/CPanelMesura.h"

#include "panels/toolkit/Text1252.h"
#include "model/CMesura.h"
#include "panels/programming/PanelGeometry.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

const wxSize CPanelMesura::DefaultSize(300, 25);

CPanelMesura::CPanelMesura(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxPanel(parent, id, PanelGeometry::position(pos), PanelGeometry::size(size, DefaultSize), style, name)
{
    sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
}

bool CPanelMesura::setMesura(CMesura* measure)
{
    mesura = measure;
    build();
    return true;
}

void CPanelMesura::build()
{
    if (mesura == nullptr) {
        return;
    }
    // A window leaves its sizer when it is destroyed.
    if (descrLabel != nullptr) {
        descrLabel->Destroy();
        descrLabel = nullptr;
    }
    if (valueLabel != nullptr) {
        valueLabel->Destroy();
        valueLabel = nullptr;
    }
    SetBackgroundColour(wxColour(221, 221, 221));

    // A width of 1 without auto-resize keeps the text from deciding the column width, so the 3:2
    // proportions do: in a row 300 pixels wide the description gets 180 and the value 120, borders
    // included.
    descrLabel = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(1, -1),
                                  wxNO_BORDER | wxST_NO_AUTORESIZE);
    descrLabel->SetLabel(toWx(mesura->getDescr()));
    valueLabel = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(1, -1),
                                  wxBORDER_SIMPLE | wxST_NO_AUTORESIZE);
    // Needs valueLabel to exist already, since showValues() gives up without it.
    showValues();

    sizer->Add(descrLabel, 3, wxLEFT, 5);
    // A horizontal sizer aligns vertically only; the value sits on the right
    // by its proportion.
    sizer->Add(valueLabel, 2, wxLEFT, 2);
    sizer->Layout();
}

bool CPanelMesura::showValues()
{
    if (mesura == nullptr || valueLabel == nullptr) {
        return false;
    }
    // Nothing is computed from a byte this connection's panel has not sent.
    if (!mesura->isReceived()) {
        valueLabel->SetLabel(wxEmptyString);
    } else if (mesura->compute()) {
        valueLabel->SetLabel(toWx(mesura->getValueText()));
    } else {
        valueLabel->SetLabel("-");
    }
    return true;
}
