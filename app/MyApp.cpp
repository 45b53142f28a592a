#include "app/MyApp.h"

#include "app/MyFrame.h"
#include "panels/toolkit/ChosenFile.h"
#include "panels/toolkit/Text1252.h"
#include "controller/CGestor.h"
#include "platform/FileSystemName.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <csignal>
#include <filesystem>
#include <system_error>

bool MyApp::OnInit()
{
    ignoreFileSizeSignal();
    // The program folder is that of the executable, whatever folder the
    // program was started from: config.xml, models/ and icons/ live there.
    // A file named on the command line is relative to the folder the program
    // was started from, not to the program folder it moves to.
    const wxString startFolder = wxGetCwd();
    std::vector<wxString> named;
    for (int i = 1; i < argc; ++i) {
        named.push_back(argv[i]);
    }
    std::string folder = programFolder();
    if (!folder.empty()) {
        folder = enterProgramFolder(folder);
    } else if (argc > 0) {
        // Only written to the log; a name the log cannot hold is left out.
        toStdChecked(argv[0], folder);
    }
    startUp(folder, commandLineFiles(startFolder, named));
    return true;
}

void MyApp::ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> MyApp::commandLineFiles(const wxString& startFolder, const std::vector<wxString>& named)
{
    std::vector<std::string> files;
    for (const wxString& name : named) {
        wxFileName file(name);
        file.MakeAbsolute(startFolder);
        std::string path;
        // A name the program cannot write is not opened under another one.
        if (ChosenFile::toProgramPath(file.GetFullPath(), path)) {
            files.push_back(path);
        }
    }
    return files;
}

std::string MyApp::programFolder()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !exe.has_parent_path()) {
        return std::string();
    }
    return exe.parent_path().string();
}

std::string MyApp::enterProgramFolder(const std::string& folder)
{
    // Entered by the name the file system gives it, which may hold
    // characters that the program's Windows-1252 text cannot.
    std::error_code error;
    std::filesystem::current_path(folder, error);
    if (error) {
        wxLogSysError("Could not set current working directory");
    }
    std::string shown;
    fromFileSystemName(folder, shown);
    return shown;
}

MyFrame* MyApp::startUp(const std::string& folder, const std::vector<std::string>& args)
{
    auto* frame = new MyFrame(nullptr, _("QV Kestrin"));
    frame->Show(true);

    auto* gestor = new CGestor(frame->getPrompt());
    frame->setGestor(gestor);
    frame->lendControls();

    gestor->log.writeLine(folder);
    if (!args.empty()) {
        gestor->log.writeLine(args[0]);
        frame->openInstallation(args[0]);
    }
    return frame;
}
