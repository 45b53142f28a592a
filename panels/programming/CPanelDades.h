#pragma once
// The installation's client and connection data as one column of labelled
// fields. The form binds no change events: the controls hold the user's
// edits until the page's commit pass writes every field back into the
// record, as typed (a port field refuses text that is no port number); the
// record never changes behind the form's back.

#include <wx/panel.h>

#include <array>
#include <string>

class CDades;
class wxBoxSizer;
class wxCheckBox;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

class CPanelDades : public wxPanel {
public:
    static const wxSize DefaultSize;

    // The text fields, in the order the form shows them.
    enum Field {
        FieldNomInstal,
        FieldNomClient,
        FieldDireccio,
        FieldTelefon,
        FieldEmail,
        FieldBaudrate,
        FieldTelfConexio,
        FieldTelfConexioCSD,
        FieldIpDest,
        FieldIpPort,
        FieldIpGprsDest,
        FieldIpGprsPort,
        FieldIpCraLnkDest,
        FieldIpCraLnkPort,
        FieldCount
    };

    CPanelDades(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                const wxString& name = wxPanelNameStr);
    ~CPanelDades() override;

    // Binds the record (lent by the installation) and builds the form from
    // it; a null record builds nothing.
    bool setDades(CDades* record);
    CDades* getDades() const { return dades; }

    // Controls := the record; false without a record or before the build.
    bool showValues();
    // The record := the controls; false without a record or before the build,
    // and when a field was refused (told in a message box, the field showing
    // the record's value again).
    bool readValues();

    wxTextCtrl* getField(Field field) const { return fields[field]; }
    wxStaticText* getLabel(Field field) const { return labels[field]; }
    wxComboBox* getTypeCombo() const { return typeCombo; }
    wxStaticText* getTypeLabel() const { return typeLabel; }
    wxCheckBox* getCallbackCheck() const { return callbackCheck; }
    wxCheckBox* getEspecialCheck() const { return especialCheck; }

private:
    void build();
    wxStaticText* addLabel(const std::string& text);
    wxTextCtrl* addTextField(const std::string& text);
    // Label and field of one text row, filled from the record.
    void addFieldRow(Field field);
    // One labelled row: label on the left, control on the right.
    wxBoxSizer* makeRow(wxStaticText* label, wxWindow* control);
    std::string recordText(Field field) const;
    // The field as a refusal names it.
    static std::string fieldName(Field field);
    // False, with a message and the record's value shown again, when a number
    // field holds no number it takes.
    bool storeText(Field field, const std::string& text);
    // The field's text into the record; false, and the record's value shown
    // again, when it holds a character the record cannot.
    bool storeTyped(Field field);
    void showType();
    bool isBuilt() const;

    CDades* dades = nullptr;
    wxBoxSizer* formSizer = nullptr;
    // One row per text field, plus the connection type's.
    std::array<wxBoxSizer*, FieldCount> rows{};
    wxBoxSizer* typeRow = nullptr;
    std::array<wxStaticText*, FieldCount> labels{};
    wxStaticText* typeLabel = nullptr;
    std::array<wxTextCtrl*, FieldCount> fields{};
    wxCheckBox* callbackCheck = nullptr;
    wxCheckBox* especialCheck = nullptr;
    wxComboBox* typeCombo = nullptr;
};
