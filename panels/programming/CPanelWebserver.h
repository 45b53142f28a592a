#pragma once
// A web-server image file of a flash group on the editing page: the file row
// of every flash file, the values of the chosen image's header, and the
// compile of a new image from a folder of source files by the image
// compiler library, loaded from the program folder for each compile.

#include "panels/programming/CPanelFitxer.h"

#include <wx/panel.h>

#include <array>
#include <cstdint>
#include <string>

class CFitxer;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxCommandEvent;
class wxStaticText;
class wxTextCtrl;

class CPanelWebserver : public wxPanel {
public:
    static const wxSize DefaultSize;
    static const wxWindowID ID_BROWSE;
    static const wxWindowID ID_COMPILE;
    static const wxWindowID ID_DIR;

    static constexpr int HeaderFieldCount = 8;
    // The part of the image header the row shows.
    static constexpr int32_t ShownHeaderBytes = 32;
    // The compiler library, taken from the working directory, which start-up
    // makes the program folder.
    static const char* const LibraryName;
    static const char* const LogFileName;

    CPanelWebserver(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                    const wxString& name = wxPanelNameStr);
    ~CPanelWebserver() override;

    // Binds the image file (lent by its flash group) and builds the row.
    bool setFitxer(CFitxer* file);
    CFitxer* getFitxer() const { return fitxer; }

    // Controls := the file's path, selected flag and image header; false
    // without a file.
    bool showValues();
    // The file := path and check box; false without a file or its controls.
    bool readValues();

    void onBrowse(wxCommandEvent& event);
    void onDir(wxCommandEvent& event);
    void onCompile(wxCommandEvent& event);

    // The eight shown values of an image that begins with length bytes of
    // header (" - " for each when fewer than ShownHeaderBytes are there).
    static std::array<std::string, HeaderFieldCount> headerTexts(const uint8_t* header, int32_t length);

    wxCheckBox* getCheckBox() const { return checkBox; }
    wxStaticText* getLabel() const { return label; }
    wxTextCtrl* getPathText() const { return pathText; }
    wxTextCtrl* getDirText() const { return dirText; }
    wxStaticText* getHeaderCaption(int i) const;
    wxStaticText* getHeaderValue(int i) const;

private:
    CPanelFitxer::FileControls fileControls() const { return {checkBox, label, pathText, browseButton}; }
    void build();
    void showHeader();
    // The source folder as a refusal names it.
    std::string folderName() const;

    CFitxer* fitxer = nullptr;
    wxTextCtrl* pathText = nullptr;
    wxTextCtrl* dirText = nullptr;
    wxStaticText* label = nullptr;
    std::array<wxStaticText*, HeaderFieldCount> headerCaptions{};
    std::array<wxStaticText*, HeaderFieldCount> headerValues{};
    wxButton* browseButton = nullptr;
    wxBoxSizer* fileRowSizer = nullptr;
    wxBoxSizer* pageSizer = nullptr;
    std::array<wxBoxSizer*, HeaderFieldCount> headerRowSizers{};
    wxCheckBox* checkBox = nullptr;

    wxDECLARE_EVENT_TABLE();
};
