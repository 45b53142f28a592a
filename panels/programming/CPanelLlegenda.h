#pragma once
// The legend strip under the editing page: one centred line of text in a
// simple border. Created hidden by the main window; nothing sets a text yet.

#include <wx/panel.h>

#include <string>

class wxBoxSizer;
class wxStaticText;

class CPanelLlegenda : public wxPanel {
public:
    CPanelLlegenda(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                   const wxString& name = wxPanelNameStr);
    ~CPanelLlegenda() override;

    void setText(const std::string& text);
    void clear();

    wxStaticText* getTextControl() const { return text; }

private:
    wxStaticText* text = nullptr;
    wxBoxSizer* sizer = nullptr;
};
