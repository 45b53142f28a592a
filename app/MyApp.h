#pragma once
// The application object: finds the program folder, shows the main window,
// creates the controller and joins the two, then opens an installation named
// on the command line.

#include <wx/app.h>

#include <string>
#include <vector>

class MyFrame;

class MyApp : public wxApp {
public:
    bool OnInit() override;

    // A write past the process's file-size limit fails as on a full disk,
    // instead of ending the program with SIGXFSZ and its unsaved edits: the
    // save that met the limit keeps the old file and says so.
    static void ignoreFileSizeSignal();

    // The folder of the running executable, as the file system names it;
    // empty when it cannot be read.
    static std::string programFolder();
    // Makes the folder the file system names so the working directory, and
    // gives its name as the program writes paths (Windows-1252 text).
    static std::string enterProgramFolder(const std::string& folder);
    // The files named on the command line, made absolute against the folder
    // the program was started from, as the program writes paths; a name
    // holding a character Windows-1252 has none for is left out after an
    // error box naming it.
    static std::vector<std::string> commandLineFiles(const wxString& startFolder, const std::vector<wxString>& named);
    // Everything after the working directory is set: main window, controller,
    // the controls lent to it, the program folder and the first argument
    // logged, that argument opened. The window tests run the same sequence.
    static MyFrame* startUp(const std::string& folder, const std::vector<std::string>& args);
};
