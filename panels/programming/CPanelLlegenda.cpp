/*
 * Shows one line of text in a bordered label that exists only while there is a text to show.
 * Setting a text creates the label if there is none and otherwise relabels it, laying the strip
 * out again either way; clearing destroys it.
 */
#include "panels/programming/CPanelLlegenda.h"

#include "panels/toolkit/Text1252.h"

#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CPanelLlegenda::CPanelLlegenda(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                               long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name)
{
    sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
}

CPanelLlegenda::~CPanelLlegenda()
{
    clear();
}

void CPanelLlegenda::setText(const std::string& value)
{
    if (text == nullptr) {
        text = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxALIGN_CENTRE | wxBORDER_SIMPLE);
        sizer->Add(text, 1, wxEXPAND | wxALL, 5);
    }
    text->SetLabel(toWx(value));
    text->SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS).FaceName("Arial")));
    sizer->Layout();
    Refresh();
    FitInside();
}

void CPanelLlegenda::clear()
{
    if (text != nullptr) {
        // Destroying a window detaches it from its sizer.
        text->Destroy();
        // Without this reset the next setText would relabel a destroyed window instead of creating
        // a new one.
        text = nullptr;
    }
    sizer->Layout();
    Layout();
    FitInside();
}
