#pragma once
// One file of a flash group on the editing page: whether it is written to the
// panel when the group is sent, its index and description, and the local
// file chosen for it. Path and check box wait for the page's commit pass;
// "Browse..." writes the chosen file into the record at once.

#include <wx/panel.h>

#include <string>

class CFitxer;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxCommandEvent;
class wxStaticText;
class wxTextCtrl;

class CPanelFitxer : public wxPanel {
public:
    static const wxSize DefaultSize;
    static const wxWindowID ID_BROWSE;

    // The four controls that head every file row, the web-server row's too.
    struct FileControls {
        wxCheckBox* checkBox = nullptr;
        wxStaticText* label = nullptr;
        wxTextCtrl* pathText = nullptr;
        wxButton* browseButton = nullptr;
    };

    CPanelFitxer(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                 const wxString& name = wxPanelNameStr);
    ~CPanelFitxer() override;

    // Binds the file (lent by its flash group) and builds the row.
    bool setFitxer(CFitxer* file);
    CFitxer* getFitxer() const { return fitxer; }

    // Controls := the file's path and selected flag; false without a file.
    bool showValues();
    // The file := the controls; false without a file or its controls.
    bool readValues();

    void onBrowse(wxCommandEvent& event);

    wxCheckBox* getCheckBox() const { return checkBox; }
    wxStaticText* getLabel() const { return label; }
    wxTextCtrl* getPathText() const { return pathText; }
    wxButton* getBrowseButton() const { return browseButton; }

    // Creates the file row's controls on row, left to right into rowSizer,
    // the button with browseId.
    static FileControls buildFileRow(wxWindow* row, wxBoxSizer* rowSizer, const CFitxer& file,
                                     wxWindowID browseId);
    static bool showFileRow(const FileControls& controls, const CFitxer& file);
    static bool readFileRow(const FileControls& controls, CFitxer& file);

private:
    FileControls controls() const { return {checkBox, label, pathText, browseButton}; }

    CFitxer* fitxer = nullptr;
    wxTextCtrl* pathText = nullptr;
    wxStaticText* label = nullptr;
    wxButton* browseButton = nullptr;
    wxBoxSizer* rowSizer = nullptr;
    wxCheckBox* checkBox = nullptr;

    wxDECLARE_EVENT_TABLE();
};
