#include "panels/programming/CPanelDades.h"

#include "panels/toolkit/Text1252.h"
#include "panels/toolkit/TypedText.h"
#include "document/CDades.h"
#include "model/Helpers.h"
#include "panels/toolkit/ConnectionTypeLabels.h"
#include "panels/programming/PanelGeometry.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

const wxSize CPanelDades::DefaultSize(350, 30);

namespace {

// One text field of the form and the record field behind it: a text kept as
// typed, or a number shown and read back in decimal.
struct FieldSpec {
    const char* label;
    const std::string& (CDades::*getText)() const;
    bool (CDades::*setText)(const std::string&);
    int (CDades::*getNumber)() const;
    bool (CDades::*setNumber)(int);
    // A number field takes decimal digits up to this value: text that is no
    // such number is refused, not read as one. The kind of number, for the
    // refusal.
    int largest;
    const char* accepted;
};

constexpr FieldSpec text(const char* label, const std::string& (CDades::*get)() const,
                         bool (CDades::*set)(const std::string&))
{
    return {label, get, set, nullptr, nullptr, 0, nullptr};
}

// The fastest speed a local line runs at; 0 leaves the speed to config.xml.
constexpr int LargestBaudrate = 115200;

constexpr FieldSpec baudrate(const char* label, int (CDades::*get)() const, bool (CDades::*set)(int))
{
    return {label, nullptr, nullptr, get, set, LargestBaudrate, "a number"};
}

constexpr FieldSpec port(const char* label, int (CDades::*get)() const, bool (CDades::*set)(int))
{
    return {label, nullptr, nullptr, get, set, LargestTcpPort, "a port number"};
}

// Indexed by CPanelDades::Field.
const FieldSpec Fields[CPanelDades::FieldCount] = {
    text("Installation name", &CDades::getNomInstal, &CDades::setNomInstal),
    text("Client name", &CDades::getNomClient, &CDades::setNomClient),
    text("Client address", &CDades::getDireccio, &CDades::setDireccio),
    text("Client phone number", &CDades::getTelefon, &CDades::setTelefon),
    text("Client e-mail", &CDades::getEmail, &CDades::setEmail),
    baudrate("Local BaudRate", &CDades::getBaudrate, &CDades::setBaudrate),
    text("PSTN download phone number", &CDades::getTelfConexio, &CDades::setTelfConexio),
    text("Digital (CSD) download phone number", &CDades::getTelfConexioCSD, &CDades::setTelfConexioCSD),
    text("IP host ", &CDades::getIpDest, &CDades::setIpDest),
    port("TCP Port", &CDades::getIpPort, &CDades::setIpPort),
    text("IP host (GPRS)", &CDades::getIpGprsDest, &CDades::setIpGprsDest),
    port("TCP Port (GPRS)", &CDades::getIpGprsPort, &CDades::setIpGprsPort),
    text("IP host (CRA-LINK)", &CDades::getIpCraLnkDest, &CDades::setIpCraLnkDest),
    port("TCP Port (CRA-LINK)", &CDades::getIpCraLnkPort, &CDades::setIpCraLnkPort),
};

// The fields written before the connection type, and the ones after the
// two flags: the order of creation, which is also the keyboard's order and
// the order of the commit.
const CPanelDades::Field FieldsBeforeType[] = {
    CPanelDades::FieldNomInstal, CPanelDades::FieldNomClient, CPanelDades::FieldDireccio,
    CPanelDades::FieldTelefon,   CPanelDades::FieldEmail,     CPanelDades::FieldTelfConexio,
    CPanelDades::FieldTelfConexioCSD,
};
const CPanelDades::Field HostFields[] = {
    CPanelDades::FieldIpDest,      CPanelDades::FieldIpPort,      CPanelDades::FieldIpGprsDest,
    CPanelDades::FieldIpGprsPort, CPanelDades::FieldIpCraLnkDest, CPanelDades::FieldIpCraLnkPort,
};

const char* const NoTypeText = "Choose connection type";

const char* const CallbackText = "Connect using callback mode (for Modem & CSD types)";
const char* const EspecialText = "Connect using special call (for Modem type)";

const wxSize ControlSize(145, 21);

} // namespace

CPanelDades::CPanelDades(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : wxPanel(parent, id, PanelGeometry::position(pos), PanelGeometry::size(size, DefaultSize), style, name)
{
    formSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(formSizer);
}

CPanelDades::~CPanelDades()
{
    // The controls go with the window; the sizer only lets go of them.
    formSizer->Clear(false);
    dades = nullptr;
}

bool CPanelDades::setDades(CDades* record)
{
    dades = record;
    build();
    return true;
}

wxStaticText* CPanelDades::addLabel(const std::string& text)
{
    auto* label = new wxStaticText(this, -1, wxEmptyString, wxDefaultPosition, ControlSize,
                                   wxNO_BORDER | wxST_NO_AUTORESIZE);
    label->SetLabel(toWx(text));
    return label;
}

wxTextCtrl* CPanelDades::addTextField(const std::string& text)
{
    auto* field = new wxTextCtrl(this, -1, wxEmptyString, wxDefaultPosition, ControlSize, wxSUNKEN_BORDER);
    field->ChangeValue(toWx(text));
    return field;
}

wxBoxSizer* CPanelDades::makeRow(wxStaticText* label, wxWindow* control)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // A horizontal sizer aligns vertically only; the control's place on the
    // right comes from its proportion.
    row->Add(label, 3, wxALIGN_CENTRE_VERTICAL, 0);
    row->Add(control, 2, wxLEFT, 2);
    row->Layout();
    return row;
}

std::string CPanelDades::recordText(Field field) const
{
    const FieldSpec& spec = Fields[field];
    if (spec.getText != nullptr) {
        return (dades->*spec.getText)();
    }
    return intToString((dades->*spec.getNumber)());
}

std::string CPanelDades::fieldName(Field field)
{
    // A refusal names the field as its label does, without the label's
    // trailing blanks.
    std::string name = Fields[field].label;
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

bool CPanelDades::storeText(Field field, const std::string& text)
{
    const FieldSpec& spec = Fields[field];
    if (spec.setText != nullptr) {
        (dades->*spec.setText)(text);
        return true;
    }
    int number = 0;
    if (!readNumberUpTo(text, spec.largest, number)) {
        // The record keeps its number and the field shows it again.
        fields[field]->ChangeValue(toWx(recordText(field)));
        const std::string accepted = numberRangeText(spec.accepted, spec.largest);
        wxMessageBox(toWx(invalidValueText(text, fieldName(field), accepted)), "Error", wxOK | wxCENTRE);
        return false;
    }
    (dades->*spec.setNumber)(number);
    return true;
}

void CPanelDades::addFieldRow(Field field)
{
    labels[field] = addLabel(Fields[field].label);
    fields[field] = addTextField(recordText(field));
    rows[field] = makeRow(labels[field], fields[field]);
}

void CPanelDades::build()
{
    if (dades == nullptr) {
        return;
    }
    formSizer->Clear(false);
    SetBackgroundColour(wxColour(221, 221, 221));

    for (Field field : FieldsBeforeType) {
        addFieldRow(field);
    }

    typeLabel = addLabel("Select connection type");
    // The label of type n is item n.
    typeCombo = new wxComboBox(this, -1, NoTypeText, wxDefaultPosition, wxDefaultSize,
                               ConnectionTypeLabels::all(), wxCB_READONLY | wxCB_DROPDOWN);
    showType();
    typeRow = makeRow(typeLabel, typeCombo);

    addFieldRow(FieldBaudrate);

    // The ampersand is part of the text, not a keyboard mnemonic.
    callbackCheck = new wxCheckBox(this, -1, wxControl::EscapeMnemonics(CallbackText), wxDefaultPosition,
                                   wxDefaultSize, 0);
    callbackCheck->SetValue(dades->getCallback());
    especialCheck = new wxCheckBox(this, -1, EspecialText, wxDefaultPosition, wxDefaultSize, 0);
    especialCheck->SetValue(dades->getEspecial());

    for (Field field : HostFields) {
        addFieldRow(field);
    }

    // On a narrow page every label keeps room for the longest text, so no
    // label is cut and the fields stay in one column.
    std::vector<wxStaticText*> allLabels(labels.begin(), labels.end());
    allLabels.push_back(typeLabel);
    int widest = ControlSize.GetWidth();
    for (wxStaticText* label : allLabels) {
        widest = std::max(widest, label->GetTextExtent(label->GetLabel()).GetWidth());
    }
    for (wxStaticText* label : allLabels) {
        label->SetMinSize(wxSize(widest, ControlSize.GetHeight()));
    }

    // On screen the connection type and the baud rate come right after the
    // client's data, although the keyboard reaches them later.
    const int rowFlags = wxEXPAND | wxALL;
    for (int field = FieldNomInstal; field < FieldCount; ++field) {
        if (field == FieldBaudrate) {
            formSizer->Add(typeRow, 0, rowFlags, 1);
        }
        formSizer->Add(rows[field], 0, rowFlags, 1);
    }
    formSizer->Add(callbackCheck, 0, rowFlags, 1);
    formSizer->Add(especialCheck, 0, rowFlags, 1);
    // The height the form is created with only places it; its least height
    // is what its rows need, so that a short window scrolls over the form
    // rather than squeeze its last rows together.
    SetMinSize(wxSize(GetMinSize().GetWidth(), wxDefaultCoord));
    formSizer->Layout();
}

void CPanelDades::showType()
{
    const int type = dades->getTipusConexio();
    if (ConnectionTypeLabels::label(type) != nullptr) {
        typeCombo->SetSelection(type);
        return;
    }
    // A type the program has no label for (an installation file may carry
    // one) shows no choice; committing the form then keeps it.
    typeCombo->SetSelection(wxNOT_FOUND);
}

bool CPanelDades::isBuilt() const
{
    for (Field field : {FieldNomInstal, FieldNomClient, FieldDireccio, FieldTelefon, FieldEmail}) {
        if (fields[field] == nullptr) {
            return false;
        }
    }
    return true;
}

bool CPanelDades::showValues()
{
    if (dades == nullptr || !isBuilt()) {
        return false;
    }
    for (int field = FieldNomInstal; field < FieldCount; ++field) {
        fields[field]->ChangeValue(toWx(recordText(static_cast<Field>(field))));
    }
    showType();
    callbackCheck->SetValue(dades->getCallback());
    especialCheck->SetValue(dades->getEspecial());
    return true;
}

bool CPanelDades::readValues()
{
    if (dades == nullptr || !isBuilt()) {
        return false;
    }
    bool taken = true;
    for (Field field : FieldsBeforeType) {
        taken = storeTyped(field) && taken;
    }
    // The chosen label's first character is the type's digit; with no choice
    // the record keeps the type it has. The labels are the program's own.
    std::string chosen;
    if (typeCombo->GetSelection() != wxNOT_FOUND && toStdChecked(typeCombo->GetValue(), chosen) && !chosen.empty()) {
        dades->setTipusConexio(ConnectionTypeLabels::typeOf(chosen));
    }
    taken = storeTyped(FieldBaudrate) && taken;
    dades->setCallback(callbackCheck->GetValue());
    dades->setEspecial(especialCheck->GetValue());
    for (Field field : HostFields) {
        taken = storeTyped(field) && taken;
    }
    return taken;
}

bool CPanelDades::storeTyped(Field field)
{
    std::string text;
    if (!TypedText::take(fields[field]->GetValue(), text, fieldName(field))) {
        fields[field]->ChangeValue(toWx(recordText(field)));
        return false;
    }
    return storeText(field, text);
}
