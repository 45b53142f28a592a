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

    // The folder of the running executable, as the file system names it;
    // empty when it cannot be read.
    static std::string programFolder();
    // Makes the folder the file system names so the working directory, and
    // gives its name as the program writes paths (Windows-1252 text).
    static std::string enterProgramFolder(const std::string& folder);
    // Everything after the working directory is set: main window, controller,
    // the controls lent to it, the program folder and the first argument
    // logged, that argument opened. The window tests run the same sequence.
    static MyFrame* startUp(const std::string& folder, const std::vector<std::string>& args);
};
