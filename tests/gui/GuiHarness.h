#pragma once
// Runs the real windows without the toolkit's main loop: the application is
// started once for the whole test program, toolkit assertions become test
// failures, and modal dialogs are answered from a script instead of waiting
// for a user.

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class wxFileDialog;
class wxTimer;
class wxWindow;

// What a scripted dialog looked like when it came up.
struct SeenDialog {
    std::string kind;     // "message", "choice", "text", "file", "dialog"
    std::string title;
    std::string message;
    std::vector<std::string> choices;   // the items of a single-choice dialog
    int selection = -1;                 // the item a single-choice dialog opened on
    wxString shownMessage;              // the message as the toolkit shows it, whatever it holds
    long style = 0;
};

// Answers the modal dialogs of one test in the order they are expected. A
// dialog nobody expected is a failure and is cancelled, so the test never
// blocks on a real dialog.
class DialogScript : public wxModalDialogHook {
public:
    using Answer = std::function<int(wxDialog*)>;

    DialogScript();
    ~DialogScript() override;

    // Message boxes and questions: the button pressed (wxID_YES, wxID_NO,
    // wxID_CANCEL, wxID_OK).
    DialogScript& press(int id);
    // A message box or question shown for real, answered as Enter answers
    // it: with the button the toolkit's dialog holds as its default.
    DialogScript& pressDefault();
    // A dialog of the program's own shown for real: look is asked every few
    // milliseconds while it is up until it gives the answer (not wxID_NONE)
    // that ends it.
    DialogScript& whileShown(std::function<int(wxDialog*)> look);
    // Single-choice dialogs: the item chosen by its text, or Cancel.
    DialogScript& choose(const std::string& item);
    // Text prompts: the text typed, then OK.
    DialogScript& type(const std::string& text);
    // File dialogs shown for real: the installer types the path
    // (Windows-1252 text, as the program keeps paths; or any name, as a
    // toolkit string) into the chooser's location field and presses Enter.
    // A completion the chooser offers is deleted, and GTK's own question
    // about replacing a file is answered yes. The chooser resolves and
    // checks the path as it does for a user; a path it refuses leaves the
    // dialog open, and the dialog is cancelled.
    DialogScript& pickFile(const std::string& path);
    DialogScript& pickFile(const char* path) { return pickFile(std::string(path)); }
    DialogScript& pickFile(const wxString& path);
    // The same typing, for scripts that look at the dialog first: shows the
    // dialog and is false when it was cancelled.
    static bool typePath(wxFileDialog* dialog, const wxString& path);
    DialogScript& any(Answer answer);

    // Every dialog seen so far, in order.
    const std::vector<SeenDialog>& seen() const { return seen_; }
    // Messages of the message boxes seen.
    std::vector<std::string> messages() const;
    // Expectations left unanswered.
    size_t pending() const { return answers_.size() - next_; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::vector<Answer> answers_;
    size_t next_ = 0;
    // A dialog shown for real, acted on by step every few milliseconds until
    // step reports it done.
    DialogScript& showFor(std::function<bool(wxDialog*)> step);

    std::vector<SeenDialog> seen_;
    // Act on the dialogs shown for real while they are shown; one shown
    // dialog may open another.
    std::vector<std::pair<wxDialog*, std::unique_ptr<wxTimer>>> shownAnswers_;
};

// A fresh program folder for one test: icons and models of data/ linked in,
// the default config.xml copied, and made the working directory while the
// object lives.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void writeFile(const std::string& name, const std::string& contents) const;
    std::string readFile(const std::string& name) const;

private:
    std::string path_;
    std::string previous_;
};

// The text a control shows, as the program keeps it, for comparing with what
// a test expects: a character Windows-1252 has no byte for reads '?', which
// no expected text holds. The program itself never substitutes.
std::string toStd(const wxString& text);

// Lets the toolkit handle what is waiting (layout, pending deletions).
void flushEvents();

// Counts toolkit assertions (each one is also reported as a failure).
int assertionCount();

// Saves a picture of the window as the screen shows it under
// tests/screenshots/ (the name is the file name, such as "main-window.png"),
// after letting the toolkit lay it out and paint it. The saved file's path, or
// the empty text when it could not be written.
std::string saveScreenshot(wxWindow* window, const std::string& name);
