#include "panels/programming/CPanelKeyPad.h"

#include "panels/toolkit/ImageFile.h"
#include "panels/toolkit/Text1252.h"
#include "panels/toolkit/TypedText.h"
#include "model/Helpers.h"
#include "controller/CGestor.h"
#include "panels/programming/PanelGeometry.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Drawn in this order: the receive button's id comes first.
const wxWindowID ID_KEYPAD_RECEIVE = wxNewId();
const wxWindowID ID_KEYPAD_SEND = wxNewId();

const wxSize CPanelKeyPad::DefaultSize(300, 30);

namespace {

// A new bar addresses the first device on the bus.
const char* const FirstBusAddress = "000";
// Labels and fields start one pixel wide: their proportions share out the bar.
const wxSize NarrowSize(1, -1);

// The fields as a refusal names them: their labels.
const char* const BusFieldName = "Bus Address";
const char* const KeypadFieldName = "KeyPad Address";
const char* const ValueFieldName = "Value";

// A keypad address goes to the panel as two bytes, written as four hex
// digits at most; what the field holds is the code's keypad address or
// nothing the panel could be asked about.
constexpr size_t KeypadAddressDigits = 4;
const char* const KeypadAddressForm = "one to four hexadecimal digits, from 0 to FFFF";

bool isKeypadAddress(const std::string& text)
{
    return !text.empty() && text.size() <= KeypadAddressDigits && isHex(text);
}

std::string keypadAddressRefusal(const std::string& text)
{
    if (text.empty()) {
        return std::string(KeypadFieldName) + " is empty: type the code's keypad address, " + KeypadAddressForm;
    }
    return invalidValueText(text, KeypadFieldName, KeypadAddressForm);
}

} // namespace

wxBEGIN_EVENT_TABLE(CPanelKeyPad, wxPanel)
    EVT_BUTTON(ID_KEYPAD_RECEIVE, CPanelKeyPad::onReceive)
    EVT_BUTTON(ID_KEYPAD_SEND, CPanelKeyPad::onSend)
wxEND_EVENT_TABLE()

CPanelKeyPad::CPanelKeyPad(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxPanel(parent, id, PanelGeometry::position(pos), PanelGeometry::size(size, DefaultSize), style, name)
{
    sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
    grup.addCode(&codi);
    grup.setBusDir(FirstBusAddress);
    build();
}

CPanelKeyPad::~CPanelKeyPad()
{
    busField = nullptr;
    kpField = nullptr;
    valueField = nullptr;
    receiveButton = nullptr;
    sendButton = nullptr;
}

wxWindow* CPanelKeyPad::addLabel(const char* text)
{
    auto* label = new wxStaticText(this, -1, wxEmptyString, wxDefaultPosition, NarrowSize,
                                   wxNO_BORDER | wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    label->SetLabel(text);
    // The proportions were chosen for a small dialog font; with a larger one
    // a label still keeps the width of its whole text.
    label->SetMinSize(wxSize(label->GetTextExtent(label->GetLabel()).GetWidth(), -1));
    return label;
}

wxTextCtrl* CPanelKeyPad::addField()
{
    return new wxTextCtrl(this, -1, wxEmptyString, wxDefaultPosition, NarrowSize, wxSUNKEN_BORDER);
}

wxBitmapButton* CPanelKeyPad::addButton(wxWindowID id, const char* file, const wxString& fallbackArt)
{
    // A missing or broken picture is not worth a message box at start-up.
    wxBitmap picture;
    const wxImage image = ImageFile::read(file, wxBITMAP_TYPE_PNG);
    if (image.IsOk())
        picture = wxBitmap(image);
    if (!picture.IsOk()) {
        // The toolkit's own arrow keeps the button recognisable.
        picture = wxArtProvider::GetBitmap(fallbackArt, wxART_BUTTON);
    }
    return new wxBitmapButton(this, id, picture, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
}

void CPanelKeyPad::build()
{
    wxWindow* busLabel = addLabel("Bus Address:");
    busField = addField();
    wxWindow* kpLabel = addLabel("KeyPad Address:");
    kpField = addField();
    receiveButton = addButton(ID_KEYPAD_RECEIVE, "icons/keypad/back.png", wxART_GO_BACK);
    wxWindow* valueLabel = addLabel("Value:");
    valueField = addField();
    sendButton = addButton(ID_KEYPAD_SEND, "icons/keypad/forward.png", wxART_GO_FORWARD);
    // Only the installer's typing raises this: the bar's own redraws change
    // the field without an event.
    valueField->Bind(wxEVT_TEXT, &CPanelKeyPad::onValueTyped, this);
    busField->Bind(wxEVT_TEXT, &CPanelKeyPad::onAddressTyped, this);
    kpField->Bind(wxEVT_TEXT, &CPanelKeyPad::onAddressTyped, this);

    showValues();

    // A horizontal sizer aligns vertically only; each control's place comes
    // from the order and the proportions. Fields and buttons are taller than
    // the labels: all of them sit on the bar's middle line.
    const int middle = wxALIGN_CENTRE_VERTICAL;
    sizer->Add(busLabel, 1, middle | wxLEFT, 5);
    sizer->Add(busField, 1, middle | wxLEFT, 2);
    sizer->Add(kpLabel, 3, middle | wxLEFT, 10);
    sizer->Add(kpField, 2, middle | wxLEFT, 2);
    sizer->Add(receiveButton, 0, middle | wxLEFT, 2);
    sizer->Add(valueLabel, 3, middle | wxLEFT, 10);
    sizer->Add(valueField, 3, middle | wxLEFT, 2);
    sizer->Add(sendButton, 0, middle | wxRIGHT, 20);
    sizer->Layout();
}

bool CPanelKeyPad::showValues()
{
    if (busField == nullptr || kpField == nullptr || valueField == nullptr) {
        return false;
    }
    busField->ChangeValue(toWx(grup.getBusDir()));
    kpField->ChangeValue(toWx(codi.getKpAddress()));
    valueField->ChangeValue(toWx(codi.getValue()));
    return true;
}

bool CPanelKeyPad::readValues()
{
    if (busField == nullptr || kpField == nullptr || valueField == nullptr) {
        return false;
    }
    // A refusal is no transfer: every field keeps what was typed, so that
    // the installer mends the one text named and sends again, and the bar
    // changes nothing.
    std::string bus;
    std::string kpAddress;
    std::string value;
    bool busTaken = TypedText::take(busField->GetValue(), bus, BusFieldName);
    bool kpTaken = TypedText::take(kpField->GetValue(), kpAddress, KeypadFieldName);
    const bool valueTaken = TypedText::take(valueField->GetValue(), value, ValueFieldName);
    if (busTaken && kpTaken && valueTaken && !bus.empty() && !isBusAddress(bus)) {
        // Empty is the main panel's own address; any other text names one
        // station, by the rule Add component keeps.
        wxMessageBox(toWx(busAddressRefusal(bus, BusFieldName)), "Error", wxOK | wxCENTRE);
        busTaken = false;
    }
    if (busTaken && kpTaken && valueTaken && !isKeypadAddress(kpAddress)) {
        // Asked about anything else, the panel answers for some other code,
        // or for none.
        wxMessageBox(toWx(keypadAddressRefusal(kpAddress)), "Error", wxOK | wxCENTRE);
        kpTaken = false;
    }
    origin.busRefused = !busTaken;
    origin.keypadRefused = !kpTaken;
    if (!busTaken || !kpTaken || !valueTaken) {
        if (!valueBelongsToShownAddress()) {
            emptyValueField();
        }
        return false;
    }
    // Nothing the panel told about the last keypad address may carry over:
    // the next address may stand for another kind of code.
    codi.reset();
    grup.setBusDir(bus);
    codi.setKpAddress(kpAddress);
    codi.setValue(value);
    return true;
}

void CPanelKeyPad::setControlsEnabled(bool on)
{
    for (wxWindow* control : std::initializer_list<wxWindow*>{receiveButton, sendButton, busField, kpField,
                                                              valueField}) {
        if (control != nullptr) {
            control->Enable(on);
        }
    }
}

void CPanelKeyPad::enableControls()
{
    setControlsEnabled(true);
}

void CPanelKeyPad::disableControls()
{
    setControlsEnabled(false);
}

void CPanelKeyPad::connectionOpened()
{
    if (origin.received || !valueBelongsToShownAddress()) {
        emptyValue();
    }
}

void CPanelKeyPad::showError() const
{
    wxMessageBox(toWx(gestor->getLastError()), _("Error"), wxOK | wxCENTRE);
}

bool CPanelKeyPad::valueBelongsToShownAddress() const
{
    return origin.known && origin.bus == busField->GetValue() && origin.keypad == kpField->GetValue();
}

void CPanelKeyPad::emptyValue()
{
    codi.setValue(std::string());
    emptyValueField();
}

void CPanelKeyPad::emptyValueField()
{
    valueField->ChangeValue(wxEmptyString);
    origin = ValueOrigin();
}

void CPanelKeyPad::takeOrigin(bool received)
{
    origin.bus = busField->GetValue();
    origin.keypad = kpField->GetValue();
    origin.received = received;
    origin.known = true;
}

void CPanelKeyPad::onValueTyped(wxCommandEvent& event)
{
    event.Skip();
    takeOrigin(false);
}

void CPanelKeyPad::onAddressTyped(wxCommandEvent& event)
{
    event.Skip();
    // A value typed for an address the bar refused was meant for the
    // address the installer now types in its place.
    if (origin.known && !origin.received) {
        if (event.GetEventObject() == busField && origin.busRefused) {
            origin.bus = busField->GetValue();
        } else if (event.GetEventObject() == kpField && origin.keypadRefused) {
            origin.keypad = kpField->GetValue();
        }
    }
    // As on a keypad: the value shown is one code's of one device; another
    // address shows none until it is received or typed.
    if (!valueBelongsToShownAddress()) {
        emptyValueField();
    }
}

void CPanelKeyPad::onReceive(wxCommandEvent&)
{
    if (!readValues() || gestor == nullptr) {
        return;
    }
    const std::string kpAddress = codi.getKpAddress();
    const std::string shownValue = codi.getValue();
    const bool received = gestor->receiveGroup(&grup);
    if (!received) {
        // The address may have been looked up before the read failed: the
        // value then stands in the looked-up type's form (padded to its
        // length), which reads as if the panel had given it. The bar keeps
        // what it showed only when that belongs to the address asked for:
        // a value of another address would go there with the next Send.
        codi.reset();
        codi.setKpAddress(kpAddress);
        codi.setValue(shownValue);
        if (!valueBelongsToShownAddress()) {
            emptyValue();
        }
        showError();
    }
    showValues();
    if (received) {
        takeOrigin(true);
    }
}

void CPanelKeyPad::onSend(wxCommandEvent&)
{
    if (!readValues()) {
        return;
    }
    // The field empties as an address is typed; whatever else changed an
    // address, a value of another one is never written into this one.
    if (!valueBelongsToShownAddress()) {
        emptyValue();
    }
    showValues();
    // An empty field is no value the installer chose: a text code would
    // take it and lose what the panel holds there.
    if (codi.getValue().empty()) {
        wxMessageBox(toWx(std::string(ValueFieldName) + ": nothing to send to code " + codi.getKpAddress() +
                          "; type the value or receive it first"),
                     _("Error"), wxOK | wxCENTRE);
        return;
    }
    if (gestor != nullptr && !gestor->sendGroup(&grup)) {
        showError();
    }
}
