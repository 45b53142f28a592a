#include "tests/gui/GuiHarness.h"

#include "tests/gui/GtkInput.h"

#include "panels/toolkit/Text1252.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/choicdlg.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Acts on a dialog that the toolkit really shows, every few milliseconds
// while it is up, until the step says it is done; a dialog that never gets
// there is cancelled so that the test cannot block.
class ShownDialogAnswer : public wxTimer {
public:
    // True once the step has ended the dialog.
    using Step = std::function<bool(wxDialog*)>;

    ShownDialogAnswer(wxDialog* shown, Step action) : dialog(shown), step(std::move(action)) { Start(10); }

    void Notify() override
    {
        if (step(dialog)) {
            Stop();
            return;
        }
        if (++ticks == MaxTicks) {
            Stop();
            ADD_FAILURE() << "the dialog \"" << toStd(dialog->GetTitle()) << "\" never got there";
            cancel(dialog);
        }
    }

    static void cancel(wxDialog* dialog)
    {
        // The native message dialog runs its own loop, which only its own
        // response ends.
        if (dynamic_cast<wxMessageDialog*>(dialog) == nullptr) {
            dialog->EndModal(wxID_CANCEL);
        } else {
            GtkInput::respond(dialog, GtkInput::ResponseCancel);
        }
    }

private:
    static constexpr int MaxTicks = 1000;
    wxDialog* dialog;
    Step step;
    int ticks = 0;
};

int assertions = 0;

// The file dialog the harness shows for real while typing into it: the
// script has answered it already.
wxDialog* shownByHarness = nullptr;

void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ++assertions;
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << func.utf8_str().data() << ": " << cond.utf8_str().data() << " "
        << msg.utf8_str().data();
}

// The dialog keeps the chosen text only when its OK handler runs; a scripted
// answer never clicks, so the choice is taken the way that handler takes it.
struct ChoiceAccess : wxSingleChoiceDialog {
    static void takeChoice(wxSingleChoiceDialog* dialog)
    {
        // It also tries to end a modal loop that the script never started.
        wxAssertHandler_t previous = wxSetAssertHandler(nullptr);
        (dialog->*(&ChoiceAccess::DoChoice))();
        wxSetAssertHandler(previous);
    }
};

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

int assertionCount()
{
    return assertions;
}

std::string toStd(const wxString& text)
{
    std::string result;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        std::string one;
        result += toStdChecked(wxString(*it), one) ? one : std::string("?");
    }
    return result;
}

void flushEvents()
{
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxTheApp->Yield(true);
    }
}

std::string saveScreenshot(wxWindow* window, const std::string& name)
{
    window->Layout();
    window->Raise();
    // The server maps and paints a window some turns of the event loop after
    // it is shown or resized; only the picture depends on this, no assertion.
    for (int turn = 0; turn < 10; ++turn) {
        flushEvents();
        wxMilliSleep(20);
    }
    window->Refresh();
    window->Update();
    flushEvents();

    const wxRect area = window->GetScreenRect();
    wxBitmap picture(area.width, area.height);
    {
        wxScreenDC screen;
        wxMemoryDC memory(picture);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxInitAllImageHandlers();
    }
    const fs::path folder = KESTRIN_SCREENSHOTS;
    std::error_code error;
    fs::create_directories(folder, error);
    const std::string file = (folder / name).string();
    if (!picture.ConvertToImage().SaveFile(file, wxBITMAP_TYPE_PNG)) {
        return std::string();
    }
    return file;
}

DialogScript::DialogScript()
{
    Register();
}

DialogScript::~DialogScript()
{
    Unregister();
    EXPECT_EQ(pending(), 0u) << "expected dialogs were not shown";
}

DialogScript& DialogScript::press(int id)
{
    return any([id](wxDialog*) { return id; });
}

DialogScript& DialogScript::pressDefault()
{
    return showFor([](wxDialog* dialog) {
        if (!GtkInput::isMapped(dialog)) {
            return false;
        }
        if (!GtkInput::pressEnter(dialog)) {
            ADD_FAILURE() << "the dialog has no default answer";
            ShownDialogAnswer::cancel(dialog);
        }
        return true;
    });
}

DialogScript& DialogScript::whileShown(std::function<int(wxDialog*)> look)
{
    return showFor([look](wxDialog* dialog) {
        if (!dialog->IsShownOnScreen()) {
            return false;
        }
        const int answer = look(dialog);
        if (answer == wxID_NONE) {
            return false;
        }
        dialog->EndModal(answer);
        return true;
    });
}

DialogScript& DialogScript::showFor(std::function<bool(wxDialog*)> step)
{
    return any([this, step](wxDialog* dialog) {
        shownAnswers_.emplace_back(dialog, std::make_unique<ShownDialogAnswer>(dialog, step));
        return static_cast<int>(wxID_NONE);
    });
}

DialogScript& DialogScript::choose(const std::string& item)
{
    return any([item](wxDialog* dialog) {
        auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog);
        if (choice == nullptr) {
            ADD_FAILURE() << "expected a choice dialog";
            return static_cast<int>(wxID_CANCEL);
        }
        wxArrayString items;
        // The dialog offers no item list accessor; find the item through its list box.
        wxWindowList& children = choice->GetChildren();
        for (wxWindow* child : children) {
            if (auto* list = dynamic_cast<wxListBox*>(child)) {
                int index = list->FindString(toWx(item), true);
                if (index == wxNOT_FOUND) {
                    ADD_FAILURE() << "no choice \"" << item << "\"";
                    return static_cast<int>(wxID_CANCEL);
                }
                choice->SetSelection(index);
                ChoiceAccess::takeChoice(choice);
                return static_cast<int>(wxID_OK);
            }
        }
        ADD_FAILURE() << "choice dialog without a list";
        return static_cast<int>(wxID_CANCEL);
    });
}

DialogScript& DialogScript::type(const std::string& text)
{
    return any([text](wxDialog* dialog) {
        auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
        if (entry == nullptr) {
            ADD_FAILURE() << "expected a text prompt";
            return static_cast<int>(wxID_CANCEL);
        }
        entry->SetValue(toWx(text));
        return static_cast<int>(wxID_OK);
    });
}

DialogScript& DialogScript::pickFile(const std::string& path)
{
    return pickFile(toWx(path));
}

DialogScript& DialogScript::pickFile(const wxString& path)
{
    return any([path](wxDialog* dialog) {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        if (files == nullptr) {
            ADD_FAILURE() << "expected a file dialog";
            return static_cast<int>(wxID_CANCEL);
        }
        return static_cast<int>(typePath(files, path) ? wxID_OK : wxID_CANCEL);
    });
}

bool DialogScript::typePath(wxFileDialog* dialog, const wxString& path)
{
    // GTK checks what was typed some turns of its loop after Enter (does the
    // folder exist? is it a file?) and keeps the dialog open on a path it
    // refuses.
    static constexpr int RefusalTicks = 500;
    static constexpr int EnterAgainTicks = 50;
    bool typed = false;
    int waited = 0;
    bool refused = false;
    ShownDialogAnswer typing(dialog, [&](wxDialog* shown) {
        if (!GtkInput::isMapped(shown)) {
            return false;
        }
        if (!typed) {
            typed = true;
            if (!GtkInput::typeLocation(shown, path)) {
                ADD_FAILURE() << "no file chooser to type into";
                ShownDialogAnswer::cancel(shown);
                return true;
            }
            return false;
        }
        // GTK drops an Enter that comes while it is still looking up the
        // folder on display or the one typed; an installer who sees nothing
        // happen presses Enter again.
        if (waited % EnterAgainTicks == 0) {
            // Nothing runs between this look and Enter: a completion cannot
            // come in between.
            const wxString held = GtkInput::declineCompletion(shown);
            if (held != path && waited > 0) {
                // GTK took the first Enter and went on (it opened a typed
                // folder).
                refused = true;
                ShownDialogAnswer::cancel(shown);
                return true;
            }
            if (held != path) {
                ADD_FAILURE() << "the location field holds \"" << held.utf8_str().data() << "\" for \""
                              << path.utf8_str().data() << "\"";
                ShownDialogAnswer::cancel(shown);
                return true;
            }
            if (!GtkInput::pressEnter(shown)) {
                ADD_FAILURE() << "the file dialog has no default answer";
                ShownDialogAnswer::cancel(shown);
                return true;
            }
        }
        if (GtkInput::answerMessageOn(shown) == GtkInput::Message::Error || ++waited == RefusalTicks) {
            refused = true;
            ShownDialogAnswer::cancel(shown);
            return true;
        }
        return false;
    });
    shownByHarness = dialog;
    const int answer = dialog->ShowModal();
    shownByHarness = nullptr;
    if (refused) {
        std::cerr << "the file dialog refused \"" << path.utf8_str().data() << "\" and was cancelled\n";
    }
    return answer == wxID_OK;
}

DialogScript& DialogScript::any(Answer answer)
{
    answers_.push_back(std::move(answer));
    return *this;
}

std::vector<std::string> DialogScript::messages() const
{
    std::vector<std::string> result;
    for (const SeenDialog& dialog : seen_) {
        if (dialog.kind == "message") {
            result.push_back(dialog.message);
        }
    }
    return result;
}

int DialogScript::Enter(wxDialog* dialog)
{
    if (dialog == shownByHarness) {
        return wxID_NONE;
    }
    SeenDialog seen;
    seen.kind = "dialog";
    seen.title = toStd(dialog->GetTitle());
    if (auto* message = dynamic_cast<wxMessageDialog*>(dialog)) {
        seen.kind = "message";
        seen.message = toStd(message->GetMessage());
        seen.shownMessage = message->GetMessage();
        seen.style = message->GetMessageDialogStyle();
    } else if (auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog)) {
        seen.kind = "choice";
        seen.selection = choice->GetSelection();
        for (wxWindow* child : choice->GetChildren()) {
            if (auto* list = dynamic_cast<wxListBox*>(child)) {
                for (unsigned i = 0; i < list->GetCount(); ++i) {
                    seen.choices.push_back(toStd(list->GetString(i)));
                }
            } else if (auto* line = dynamic_cast<wxStaticText*>(child)) {
                // The message above the list, a text per line.
                seen.message += (seen.message.empty() ? "" : "\n") + toStd(line->GetLabel());
            }
        }
    } else if (dynamic_cast<wxTextEntryDialog*>(dialog) != nullptr) {
        seen.kind = "text";
    } else if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
        seen.kind = "file";
        // A file dialog's message is its title.
        seen.title = toStd(files->GetMessage());
        seen.message = seen.title;
        seen.style = files->GetWindowStyle();
    }
    seen_.push_back(seen);
    if (next_ >= answers_.size()) {
        ADD_FAILURE() << "unexpected " << seen.kind << " dialog \"" << seen.title << "\": " << seen.message;
        return wxID_CANCEL;
    }
    return answers_[next_++](dialog);
}

void DialogScript::Exit(wxDialog* dialog)
{
    // Closing a dialog that a shown one opened leaves the outer one's answer
    // acting.
    for (auto shown = shownAnswers_.begin(); shown != shownAnswers_.end(); ++shown) {
        if (shown->first == dialog) {
            shownAnswers_.erase(shown);
            return;
        }
    }
}

ProgramFolder::ProgramFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kestrin-gui-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path_ = mkdtemp(buffer.data());
    const fs::path data = KESTRIN_DATA;
    fs::create_directory_symlink(data / "icons", fs::path(path_) / "icons");
    fs::create_directory_symlink(data / "models", fs::path(path_) / "models");
    fs::copy_file(data / "config.xml", fs::path(path_) / "config.xml");
    previous_ = fs::current_path().string();
    fs::current_path(path_);
}

ProgramFolder::~ProgramFolder()
{
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

void ProgramFolder::writeFile(const std::string& name, const std::string& contents) const
{
    std::ofstream out(file(name), std::ios::binary);
    out << contents;
}

std::string ProgramFolder::readFile(const std::string& name) const
{
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    wxSetAssertHandler(failOnAssert);
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
