#pragma once
// The keypad bar under the main window's splitters: reads or writes one
// programming code of a bus device by its keypad address, without looking
// the code up in the model. The bar keeps a group of its own holding one
// code of its own; before each transfer the code is cleared down to the
// typed keypad address and value, and the controller asks the panel what
// the address stands for.

#include "model/CCodi.h"
#include "model/CGrup.h"

#include <wx/panel.h>

class CGestor;
class wxBitmapButton;
class wxBoxSizer;
class wxCommandEvent;
class wxTextCtrl;

extern const wxWindowID ID_KEYPAD_RECEIVE;
extern const wxWindowID ID_KEYPAD_SEND;

class CPanelKeyPad : public wxPanel {
public:
    static const wxSize DefaultSize;

    CPanelKeyPad(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                 const wxString& name = wxPanelNameStr);
    ~CPanelKeyPad() override;

    // Fields := bus address, keypad address and value; false before the build.
    bool showValues();
    // Clears the code, then group and code := the fields as typed; false
    // before the build, and when a field was refused (told in a message box
    // naming the field; the fields keep what was typed, and nothing else
    // changes then).
    bool readValues();

    // The buttons and the three fields; the labels stay as they are.
    void enableControls();
    void disableControls();
    // A new connection may reach another panel: a value received on the last
    // one goes; one the installer typed for the address shown stays.
    void connectionOpened();

    // Lent by the main window, which owns the controller.
    void setGestor(CGestor* controller) { gestor = controller; }
    CGestor* getGestor() const { return gestor; }

    CGrup& getGrup() { return grup; }
    CCodi& getCodi() { return codi; }
    wxTextCtrl* getBusField() const { return busField; }
    wxTextCtrl* getKpField() const { return kpField; }
    wxTextCtrl* getValueField() const { return valueField; }
    wxBitmapButton* getReceiveButton() const { return receiveButton; }
    wxBitmapButton* getSendButton() const { return sendButton; }

private:
    void build();
    wxWindow* addLabel(const char* text);
    wxTextCtrl* addField();
    wxBitmapButton* addButton(wxWindowID id, const char* file, const wxString& fallbackArt);
    void setControlsEnabled(bool on);
    void onReceive(wxCommandEvent& event);
    void onSend(wxCommandEvent& event);
    void onValueTyped(wxCommandEvent& event);
    void onAddressTyped(wxCommandEvent& event);
    void showError() const;
    // The value field shows a value of the address the two address fields
    // show now: the one it was received from or typed for.
    bool valueBelongsToShownAddress() const;
    // The value field's value := one of the address shown, received from
    // it or typed for it.
    void takeOrigin(bool received);
    // The value goes from the field, and from the code with emptyValue.
    void emptyValue();
    void emptyValueField();

    // The group holds the code and never frees it.
    CGrup grup;
    CCodi codi;
    wxBoxSizer* sizer = nullptr;
    wxTextCtrl* busField = nullptr;
    wxTextCtrl* kpField = nullptr;
    wxTextCtrl* valueField = nullptr;
    wxBitmapButton* receiveButton = nullptr;
    wxBitmapButton* sendButton = nullptr;
    CGestor* gestor = nullptr;

    // Where the value in the value field comes from: the bus and keypad
    // address texts it was received from or typed for, and which of the
    // two. A value that belongs to no address has none. Which of the two
    // address texts the bar refused at the last Receive or Send: a value
    // typed with a refused text goes with the text typed in its place.
    struct ValueOrigin {
        wxString bus;
        wxString keypad;
        bool received = false;
        bool known = false;
        bool busRefused = false;
        bool keypadRefused = false;
    };
    ValueOrigin origin;

    wxDECLARE_EVENT_TABLE();
};
