/*
 * Turns a file dialog's answer into the path the program keeps. A save name first gets its missing
 * extension, then the full path is converted to Windows-1252, and only then is an existing file
 * looked for. That order matters, because the question has to concern the completed name, the one
 * that would be written. Callers go by the return value, not by path.
 */
#include "panels/toolkit/ChosenFile.h"

#include "panels/toolkit/Text1252.h"
#include "platform/FileSystemName.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include <filesystem>
#include <system_error>

const char* const ChosenFile::UnusableNameText = "I couldn't use this name, it has characters outside Windows-1252: \n";

namespace {

// "*.qvi;*.QVI" gives "qvi"; a wildcard such as "*" gives none.
wxString defaultExtension(const wxString& wildcard)
{
    wxString patterns = wildcard;
    // A wildcard may pair descriptions with patterns: "Models|*.qvi|All|*" is cut to "*.qvi|All|*"
    // and then to "*.qvi". A bare pattern list has no bar and stays whole.
    if (patterns.Find('|') != wxNOT_FOUND) {
        patterns = patterns.AfterFirst('|').BeforeFirst('|');
    }
    const wxString first = patterns.BeforeFirst(';');
    if (!first.StartsWith("*.")) {
        return wxString();
    }
    const wxString extension = first.Mid(2);
    // "*.*" leaves "*", which is no extension that could be appended to a name.
    if (extension.find_first_of("*?") != wxString::npos) {
        return wxString();
    }
    return extension;
}

bool exists(const std::string& path)
{
    // With an error_code a failed lookup gives false instead of throwing.
    std::error_code error;
    return std::filesystem::exists(toFileSystemName(path), error);
}

} // namespace

bool ChosenFile::take(const wxFileDialog& dialog, std::string& path)
{
    wxFileName chosen(dialog.GetPath());
    const wxString extension = defaultExtension(dialog.GetWildcard());
    const bool extended = dialog.HasFlag(wxFD_SAVE) && !chosen.HasExt() && !extension.empty();
    if (extended) {
        chosen.SetExt(extension);
    }
    if (!toProgramPath(chosen.GetFullPath(), path)) {
        return false;
    }
    // The one question before a file is replaced, whichever name the
    // installer typed: the dialogs are made without the toolkit's own, which
    // would offer Replace as the answer for Enter.
    if (dialog.HasFlag(wxFD_SAVE) && exists(path)) {
        wxMessageDialog question(dialog.GetParent(),
                                 wxString::Format("File '%s' already exists, do you really want to overwrite it?",
                                                  chosen.GetFullPath()),
                                 "Confirm", wxYES_NO | wxNO_DEFAULT);
        // Any answer but Yes gives false, although path already holds the converted name.
        return question.ShowModal() == wxID_YES;
    }
    return true;
}

bool ChosenFile::toProgramPath(const wxString& chosen, std::string& path)
{
    return toProgramPath(chosen, path, std::string());
}

bool ChosenFile::toProgramPath(const wxString& chosen, std::string& path, const std::string& field)
{
    if (toStdChecked(chosen, path)) {
        return true;
    }
    const wxString named = field.empty() ? wxString() : toWx(field) + ": ";
    wxMessageBox(named + UnusableNameText + chosen, wxGetTranslation("Error"), wxOK | wxCENTRE);
    return false;
}
