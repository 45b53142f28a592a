#include "panels/programming/CPanelFitxer.h"

#include "panels/toolkit/Text1252.h"
#include "model/CFitxer.h"
#include "model/Helpers.h"
#include "panels/toolkit/ChosenFile.h"
#include "panels/programming/PanelGeometry.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

const wxSize CPanelFitxer::DefaultSize(300, 25);
const wxWindowID CPanelFitxer::ID_BROWSE = wxNewId();

wxBEGIN_EVENT_TABLE(CPanelFitxer, wxPanel)
    EVT_BUTTON(CPanelFitxer::ID_BROWSE, CPanelFitxer::onBrowse)
wxEND_EVENT_TABLE()

CPanelFitxer::CPanelFitxer(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxPanel(parent, id, PanelGeometry::position(pos), PanelGeometry::size(size, DefaultSize), style, name)
{
    rowSizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(rowSizer);
}

CPanelFitxer::~CPanelFitxer() = default;

bool CPanelFitxer::setFitxer(CFitxer* file)
{
    fitxer = file;
    if (fitxer == nullptr) {
        return true;
    }
    SetBackgroundColour(wxColour(221, 221, 221));
    const FileControls built = buildFileRow(this, rowSizer, *fitxer, ID_BROWSE);
    checkBox = built.checkBox;
    label = built.label;
    pathText = built.pathText;
    browseButton = built.browseButton;
    rowSizer->Layout();
    // The default size placed the row; its height on the page is what its
    // controls need.
    SetMinSize(wxDefaultSize);
    showValues();
    return true;
}

CPanelFitxer::FileControls CPanelFitxer::buildFileRow(wxWindow* row, wxBoxSizer* rowSizer, const CFitxer& file,
                                                      wxWindowID browseId)
{
    FileControls built;
    built.checkBox = new wxCheckBox(row, wxID_ANY, wxEmptyString);
    built.label = new wxStaticText(row, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(1, -1),
                                   wxNO_BORDER | wxST_NO_AUTORESIZE);
    built.label->SetLabel(toWx(" " + intToString(file.getIndex()) + " - " + file.getDescr()));
    built.pathText = new wxTextCtrl(row, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(1, -1),
                                    wxSUNKEN_BORDER);
    built.pathText->ChangeValue(toWx(file.getFileName()));
    built.browseButton = new wxButton(row, browseId, "Browse...");

    rowSizer->Add(built.checkBox, 0, wxRIGHT, 5);
    rowSizer->Add(built.label, 3, 0, 0);
    // A horizontal sizer aligns vertically only: the right-hand place of the
    // path and the button comes from their proportions.
    rowSizer->Add(built.pathText, 2, wxLEFT, 2);
    rowSizer->Add(built.browseButton, 1, wxLEFT, 2);
    return built;
}

bool CPanelFitxer::showFileRow(const FileControls& controls, const CFitxer& file)
{
    if (controls.pathText == nullptr || controls.checkBox == nullptr) {
        return false;
    }
    controls.pathText->ChangeValue(toWx(file.getFileName()));
    controls.checkBox->SetValue(file.isSelected());
    return true;
}

bool CPanelFitxer::readFileRow(const FileControls& controls, CFitxer& file)
{
    if (controls.pathText == nullptr || controls.checkBox == nullptr) {
        return false;
    }
    // A path typed by hand is held to what the file dialogs take; a refusal
    // names the row by the file it is for.
    std::string path;
    if (!ChosenFile::toProgramPath(controls.pathText->GetValue(), path, file.getDescr())) {
        controls.pathText->ChangeValue(toWx(file.getFileName()));
        return false;
    }
    if (!file.setFileName(path)) {
        return false;
    }
    return file.setSelected(controls.checkBox->GetValue());
}

bool CPanelFitxer::showValues()
{
    if (fitxer == nullptr) {
        return false;
    }
    return showFileRow(controls(), *fitxer);
}

bool CPanelFitxer::readValues()
{
    if (fitxer == nullptr) {
        return false;
    }
    return readFileRow(controls(), *fitxer);
}

void CPanelFitxer::onBrowse(wxCommandEvent&)
{
    if (fitxer == nullptr) {
        return;
    }
    // Any file at all: here "*.*" would hide the files without an extension.
    wxFileDialog dialog(this, "Flash file", wxEmptyString, wxEmptyString, wxFileSelectorDefaultWildcardStr,
                        wxFD_OPEN);
    std::string path;
    if (dialog.ShowModal() != wxID_OK || !ChosenFile::take(dialog, path)) {
        return;
    }
    // Chosen again under the same name, the file may be another one now:
    // what was read of it before is dropped.
    fitxer->freeData();
    fitxer->setFileName(path);
    fitxer->setSelected(true);
    showValues();
}
