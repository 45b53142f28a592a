#include "tests/gui/GuiHarness.h"

#include "app/Text1252.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/choicdlg.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

// The few calls on the toolkit's native dialog that a scripted Enter needs.
extern "C" {
int gtk_widget_get_mapped(GtkWidget* widget);
int gtk_window_activate_default(GtkWidget* window);
void gtk_dialog_response(GtkWidget* dialog, int response);
}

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
        } else if (dialog->GetHandle() != nullptr) {
            gtk_dialog_response(dialog->GetHandle(), GtkResponseCancel);
        }
    }

private:
    static constexpr int GtkResponseCancel = -6;
    static constexpr int MaxTicks = 1000;
    wxDialog* dialog;
    Step step;
    int ticks = 0;
};

int assertions = 0;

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

// GTK's file chooser, reached through the toolkit's own copy of the library
// (the project builds against the toolkit only). Typing "/" in the chooser
// opens its location field with that text: the key binding is the signal
// "location-popup" of the chooser widget, which takes the text to show.
class FileChooser {
public:
    // The chooser widget inside the dialog's native window, or null.
    static void* widgetOf(wxFileDialog* dialog)
    {
        const Api& gtk = api();
        if (gtk.forall == nullptr || gtk.typeFromName == nullptr || gtk.isA == nullptr) {
            return nullptr;
        }
        Search search{gtk, gtk.typeFromName("GtkFileChooserWidget"), gtk.typeFromName("GtkContainer"), nullptr};
        visit(dialog->GetHandle(), &search);
        return search.found;
    }
    static bool type(void* chooser, const wxString& text)
    {
        const Api& gtk = api();
        if (chooser == nullptr || gtk.emitByName == nullptr) {
            return false;
        }
        gtk.emitByName(chooser, "location-popup", static_cast<const char*>(text.utf8_str()));
        return true;
    }

private:
    using Type = unsigned long;
    struct Api {
        Type (*typeFromName)(const char*);
        int (*isA)(void*, Type);
        void (*forall)(void*, void (*)(void*, void*), void*);
        void (*emitByName)(void*, const char*, ...);
    };
    struct Search {
        const Api& gtk;
        Type chooser;
        Type container;
        void* found;
    };
    static const Api& api()
    {
        static const Api gtk = {
            reinterpret_cast<Type (*)(const char*)>(dlsym(RTLD_DEFAULT, "g_type_from_name")),
            reinterpret_cast<int (*)(void*, Type)>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a")),
            reinterpret_cast<void (*)(void*, void (*)(void*, void*), void*)>(
                dlsym(RTLD_DEFAULT, "gtk_container_forall")),
            reinterpret_cast<void (*)(void*, const char*, ...)>(dlsym(RTLD_DEFAULT, "g_signal_emit_by_name")),
        };
        return gtk;
    }
    static void visit(void* widget, void* data)
    {
        auto* search = static_cast<Search*>(data);
        if (widget == nullptr || search->found != nullptr) {
            return;
        }
        if (search->gtk.isA(widget, search->chooser)) {
            search->found = widget;
        } else if (search->gtk.isA(widget, search->container)) {
            search->gtk.forall(widget, &FileChooser::visit, search);
        }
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
        GtkWidget* widget = dialog->GetHandle();
        if (widget == nullptr || !gtk_widget_get_mapped(widget)) {
            return false;
        }
        if (!gtk_window_activate_default(widget)) {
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
        shownAnswer_ = std::make_unique<ShownDialogAnswer>(dialog, step);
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
    // The dialog opens in its own folder, or without one in the working
    // directory, and stays there while the installer types.
    const wxString shown = dialog->GetDirectory().empty() ? wxGetCwd() : dialog->GetDirectory();
    wxFileName typed(path);
    typed.MakeAbsolute(shown);
    if (!FileChooser::type(FileChooser::widgetOf(dialog), typed.GetFullPath())) {
        ADD_FAILURE() << "no file chooser to type into";
        return false;
    }
    // What the toolkit's own OK handler keeps as the dialog's directory: the
    // folder on display.
    dialog->wxFileDialogBase::SetDirectory(shown);
    if (dialog->GetPath() != typed.GetFullPath()) {
        ADD_FAILURE() << "the chooser took \"" << dialog->GetPath().utf8_str().data() << "\" for \""
                      << typed.GetFullPath().utf8_str().data() << "\"";
        return false;
    }
    return true;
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
    SeenDialog seen;
    seen.kind = "dialog";
    seen.title = toStd(dialog->GetTitle());
    if (auto* message = dynamic_cast<wxMessageDialog*>(dialog)) {
        seen.kind = "message";
        seen.message = toStd(message->GetMessage());
        seen.style = message->GetMessageDialogStyle();
    } else if (auto* choice = dynamic_cast<wxSingleChoiceDialog*>(dialog)) {
        seen.kind = "choice";
        for (wxWindow* child : choice->GetChildren()) {
            if (auto* list = dynamic_cast<wxListBox*>(child)) {
                for (unsigned i = 0; i < list->GetCount(); ++i) {
                    seen.choices.push_back(toStd(list->GetString(i)));
                }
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

void DialogScript::Exit(wxDialog*)
{
    shownAnswer_.reset();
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
