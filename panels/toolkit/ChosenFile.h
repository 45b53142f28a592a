#pragma once
// The file or folder an installer chose in a dialog, as the program keeps
// paths: Windows-1252 text. Every window that asks for a file takes the
// answer here, so that all of them agree on where the file is and what name
// it may have.

#include <string>

class wxFileDialog;
class wxString;

class ChosenFile {
public:
    // Followed by the name, as the installer chose it.
    static const char* const UnusableNameText;

    // After the dialog's OK: the file it chose. That is the dialog's full
    // path: under GTK the dialog's directory is the folder on display, not
    // the chosen file's when the installer typed a path into another folder.
    // A save dialog gives a name typed without an extension the extension of
    // its first wildcard, so that the file shows in the dialogs that list
    // such files. Before a save dialog's answer replaces a file that exists,
    // the installer is asked, with No as the answer for Enter; save dialogs
    // are made without wxFD_OVERWRITE_PROMPT, so this is the only question.
    // False when the command must end here: the name holds a character
    // Windows-1252 cannot (an error box names it), or the installer would not
    // replace the file.
    static bool take(const wxFileDialog& dialog, std::string& path);

    // A path chosen in a dialog, or shown in a control, as Windows-1252
    // text; false after an error box naming it when a character does not fit.
    static bool toProgramPath(const wxString& chosen, std::string& path);
    // The same for the path of a named field: the box begins with its name
    // ("Logo picture: ..."), so that the installer knows which row to mend.
    static bool toProgramPath(const wxString& chosen, std::string& path, const std::string& field);
};
