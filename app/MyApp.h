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

    // The folder of the running executable; empty when it cannot be read.
    static std::string programFolder();
    // Everything after the working directory is set: main window, controller,
    // the controls lent to it, the program folder and the first argument
    // logged, that argument opened. The window tests run the same sequence.
    static MyFrame* startUp(const std::string& folder, const std::vector<std::string>& args);
};
