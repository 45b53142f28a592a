#include "panels/programming/CPanelCodi.h"

#include "panels/toolkit/Text1252.h"
#include "panels/toolkit/TypedText.h"
#include "model/CCodi.h"
#include "panels/programming/PanelGeometry.h"

#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

const wxSize CPanelCodi::DefaultSize(300, 25);

wxBEGIN_EVENT_TABLE(CPanelCodi, wxPanel)
    EVT_TEXT_ENTER(wxID_ANY, CPanelCodi::onTextEnter)
wxEND_EVENT_TABLE()

CPanelCodi::CPanelCodi(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name)
    : wxPanel(parent, id, PanelGeometry::position(pos), PanelGeometry::size(size, DefaultSize), style, name)
{
    bitSizer = new wxBoxSizer(wxVERTICAL);
    sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
}

CPanelCodi::~CPanelCodi()
{
    // A text row never places the bit column, so nothing else deletes it.
    if (!bitSizerPlaced) {
        delete bitSizer;
    }
}

bool CPanelCodi::setCodi(CCodi* code)
{
    codi = code;
    build();
    return true;
}

void CPanelCodi::build()
{
    if (codi == nullptr) {
        return;
    }
    SetBackgroundColour(wxColour(221, 221, 221));
    if (codi->getType() == CCodi::TypeBitmask) {
        buildBitBox();
    } else {
        buildTextRow();
    }
    // The default size placed the row; its height on the page is what its
    // controls need (a bit box is eight lines high).
    SetMinSize(wxDefaultSize);
}

void CPanelCodi::buildBitBox()
{
    std::string title = " ";
    if (!codi->getKpAddress().empty()) {
        title += codi->getKpAddress() + " - ";
    }
    title += codi->getDescr();

    auto* box = new wxStaticBox(this, wxID_ANY, toWx(title), wxDefaultPosition, wxDefaultSize, 0);
    auto* boxSizer = new wxStaticBoxSizer(box, wxHORIZONTAL);
    const unsigned char byte = valueByte();
    for (int i = 0; i < CCodi::BitCount; ++i) {
        // Children of the row, not of the box: the row owns and lays them out.
        auto* check = new wxCheckBox(this, wxID_ANY, toWx(codi->getBitDescr(i)), wxDefaultPosition,
                                     wxDefaultSize, wxNO_BORDER);
        checkBoxes.push_back(check);
        check->SetValue((byte & (1u << i)) != 0);
        bitSizer->Add(check, 0, 0, 0);
    }
    boxSizer->Add(bitSizer, 0, 0, 0);
    bitSizerPlaced = true;
    bitSizer->Layout();
    boxSizer->Layout();
    sizer->Add(boxSizer, 1, wxEXPAND, 0);
    sizer->Layout();
}

void CPanelCodi::buildTextRow()
{
    std::string caption;
    if (!codi->getKpAddress().empty()) {
        caption = (codi->isUserCode() ? " u" : " ") + codi->getKpAddress() + " - " + codi->getDescr();
    } else {
        caption = " " + codi->getDescr();
    }
    label = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(1, -1),
                             wxNO_BORDER | wxST_NO_AUTORESIZE);
    label->SetLabel(toWx(caption));

    long style = wxSUNKEN_BORDER;
    if (!codi->isEditable()) {
        style |= wxTE_READONLY;
    }
    text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(1, -1), style);
    text->ChangeValue(toWx(codi->getValue()));
    text->SetMaxLength(static_cast<unsigned long>(codi->getTextLength()));
    if (codi->isEditable()) {
        text->Bind(wxEVT_KILL_FOCUS, &CPanelCodi::onTextLeft, this);
    }

    sizer->Add(label, 3, 0, 0);
    // A horizontal sizer aligns vertically only; the field's place on the
    // right comes from its proportion.
    sizer->Add(text, 2, wxLEFT, 2);
    sizer->Layout();
}

unsigned char CPanelCodi::valueByte() const
{
    const uint8_t* bytes = codi->valueToBytes();
    return bytes != nullptr ? bytes[0] : 0;
}

bool CPanelCodi::showValues()
{
    if (codi == nullptr) {
        return false;
    }
    if (codi->getType() == CCodi::TypeBitmask) {
        if (checkBoxes.size() != CCodi::BitCount) {
            return false;
        }
        const unsigned char byte = valueByte();
        for (int i = 0; i < CCodi::BitCount; ++i) {
            checkBoxes[i]->SetValue((byte & (1u << i)) != 0);
        }
        return true;
    }
    if (text == nullptr) {
        return false;
    }
    text->ChangeValue(toWx(codi->getValue()));
    return true;
}

bool CPanelCodi::readValues()
{
    if (codi == nullptr) {
        return false;
    }
    if (codi->getType() == CCodi::TypeBitmask) {
        if (checkBoxes.size() != CCodi::BitCount) {
            return false;
        }
        uint8_t bytes[CCodi::ConversionSize] = {0};
        for (int i = 0; i < CCodi::BitCount; ++i) {
            if (checkBoxes[i]->GetValue()) {
                bytes[0] |= static_cast<uint8_t>(1u << i);
            }
        }
        return codi->setValueFromBytes(bytes);
    }
    if (text == nullptr) {
        return false;
    }
    if (!codi->isEditable()) {
        return true;
    }
    std::string typed;
    if (!takeTypedText(typed)) {
        return false;
    }
    // A value the code cannot hold as typed would reach the panel as another
    // one: it is refused and the code's own value shown again. What the field
    // already showed needs no check.
    std::string error;
    if (typed != codi->getValue() && !codi->checkValue(typed, error)) {
        text->ChangeValue(toWx(codi->getValue()));
        wxMessageBox(toWx(error), "Error", wxOK | wxCENTRE);
        return false;
    }
    return codi->setValue(typed);
}

bool CPanelCodi::takeTypedText(std::string& typed)
{
    if (TypedText::take(text->GetValue(), typed, codi->getDescr())) {
        return true;
    }
    text->ChangeValue(toWx(codi->getValue()));
    return false;
}

void CPanelCodi::onTextLeft(wxFocusEvent& event)
{
    event.Skip();
    // No box while GTK is still moving the focus. Should the page be left
    // (and this row deleted) first, its commit pass has told the same.
    CallAfter(&CPanelCodi::checkTypedText);
}

void CPanelCodi::checkTypedText()
{
    std::string typed;
    if (codi != nullptr && text != nullptr) {
        takeTypedText(typed);
    }
}

void CPanelCodi::onTextEnter(wxCommandEvent&)
{
    if (text != nullptr) {
        text->SetFocus();
    }
}
