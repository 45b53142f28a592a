#pragma once
// One programming code on the editing page: a description beside a value
// field, or, for a bit-mask code, a titled box of eight check boxes. The
// controls hold the user's edits until the page's commit pass writes them
// into the code; the redraw pass puts the code's value back.

#include <wx/panel.h>

#include <string>
#include <vector>

class CCodi;
class wxBoxSizer;
class wxCheckBox;
class wxCommandEvent;
class wxFocusEvent;
class wxStaticText;
class wxTextCtrl;

class CPanelCodi : public wxPanel {
public:
    static const wxSize DefaultSize;

    CPanelCodi(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
               const wxString& name = wxPanelNameStr);
    ~CPanelCodi() override;

    // Binds the code (lent by its component) and builds the controls.
    bool setCodi(CCodi* code);
    CCodi* getCodi() const { return codi; }

    // Controls := the code's value; false without a code or its controls.
    bool showValues();
    // The code := the controls; false without a code or its controls, and
    // for a typed value the code cannot hold as it stands (told in a message
    // box that names the code, the field showing the code's value again).
    bool readValues();

    wxTextCtrl* getTextControl() const { return text; }
    wxStaticText* getLabel() const { return label; }
    const std::vector<wxCheckBox*>& getCheckBoxes() const { return checkBoxes; }

private:
    void build();
    void buildBitBox();
    void buildTextRow();
    // Byte 0 of the code's panel form (a bit mask's only byte); 0 when the
    // value has no panel form.
    unsigned char valueByte() const;
    void onTextEnter(wxCommandEvent& event);
    // Leaving the field checks what was typed there (once the focus has
    // moved), so that a text the code cannot take is told at once.
    void onTextLeft(wxFocusEvent& event);
    void checkTypedText();
    // The field's text as the program keeps it; false after a box naming
    // the code, the field showing the code's value again.
    bool takeTypedText(std::string& typed);

    CCodi* codi = nullptr;
    wxTextCtrl* text = nullptr;
    wxStaticText* label = nullptr;
    std::vector<wxCheckBox*> checkBoxes;
    wxBoxSizer* sizer = nullptr;
    wxBoxSizer* bitSizer = nullptr;
    // The bit column belongs to the titled box once it is placed there.
    bool bitSizerPlaced = false;

    wxDECLARE_EVENT_TABLE();
};
