// The installation file commands of the main window: the save prompt in
// front of New, Open, Close and the window close; save, save as, export;
// the recent list; closing the installation and the program.

#include "tests/gui/FrameFixture.h"

#include "app/MyFrame.h"
#include "panels/toolkit/Text1252.h"
#include "controller/CGestor.h"
#include "model/CCodi.h"
#include "panels/programming/CPanelCodi.h"
#include "panels/programming/CPanelEdit.h"
#include "tests/document/UnknownElementsSite.h"
#include "tests/platform/Fifo.h"

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

namespace {

class FileCommandsTest : public FrameTest {
protected:
    // A new installation with one code changed, so that it needs saving.
    void modifiedInstallation()
    {
        start();
        newInstallation("KX100", "2");
        select("System");
        frame->getPanelEdit()->getCodiRow(0)->getTextControl()->ChangeValue("4321");
        frame->getPanelEdit()->readAll();
        ASSERT_TRUE(gestor->isModified());
    }
    std::string installerCode() const
    {
        return gestor->installation.getMainComponent().getRootGroup().getSubgroup(0)->getCode(0)->getValue();
    }
    // Types into the installer code's field and leaves the focus there, as
    // the installer who goes straight to a menu or tool does.
    wxTextCtrl* typeInstallerCode(const std::string& text)
    {
        select("System");
        wxTextCtrl* field = row("Installer code")->getTextControl();
        field->SetFocus();
        field->SelectAll();
        field->WriteText(toWx(text));
        return field;
    }
};

const char* const SavePrompt = "The current installation has been modified but not saved. Do you want to save it now?";

TEST_F(FileCommandsTest, UnmodifiedInstallationIsReplacedWithoutAsking)
{
    start();
    newInstallation("KX100", "2");
    ASSERT_TRUE(gestor->saveInstallationAs(folder->file("site.qvi")));
    DialogScript dialogs;
    dialogs.choose("KXE8").press(wxID_OK);
    command(ID_MENU_NEW);
    ASSERT_EQ(dialogs.seen().size(), 2u);
    EXPECT_EQ(dialogs.seen()[0].title, "Choose model");
    EXPECT_EQ(dialogs.seen()[0].choices, (std::vector<std::string>{"KX100", "KXE8"}));
    EXPECT_EQ(toStd(frame->getTitleBase()), "KXE8 1");
}

TEST_F(FileCommandsTest, SavePromptCancelKeepsTheInstallationAndItsChanges)
{
    modifiedInstallation();
    DialogScript dialogs;
    dialogs.press(wxID_CANCEL);
    command(ID_MENU_CLOSE);
    EXPECT_EQ(dialogs.seen().at(0).message, SavePrompt);
    EXPECT_EQ(dialogs.seen().at(0).title, "Save");
    EXPECT_TRUE(frame->isInstallationOpen());
    EXPECT_TRUE(gestor->isModified());
    EXPECT_EQ(installerCode(), "4321");
}

TEST_F(FileCommandsTest, SavePromptNoDropsTheChanges)
{
    modifiedInstallation();
    DialogScript dialogs;
    dialogs.press(wxID_NO);
    command(ID_MENU_CLOSE);
    EXPECT_FALSE(frame->isInstallationOpen());
    EXPECT_EQ(title(), "Kestrin");
    EXPECT_EQ(frame->getTree()->GetCount(), 0u);
}

TEST_F(FileCommandsTest, CancelledSaveAsStopsTheCommandAndKeepsTheChanges)
{
    modifiedInstallation();
    DialogScript dialogs;
    dialogs.press(wxID_YES).press(wxID_CANCEL);
    command(ID_MENU_CLOSE);
    ASSERT_EQ(dialogs.seen().size(), 2u);
    EXPECT_EQ(dialogs.seen()[1].kind, "file");
    EXPECT_EQ(dialogs.seen()[1].title, "Choose a name for your Installation");
    EXPECT_TRUE(frame->isInstallationOpen());
    EXPECT_TRUE(gestor->isModified());
}

TEST_F(FileCommandsTest, FailedWriteStopsTheCommandAndKeepsTheChanges)
{
    modifiedInstallation();
    // The chooser takes only names in folders that exist: a folder that takes
    // no new file, not even from root, lets the name through to a write that
    // fails.
    ASSERT_TRUE(std::filesystem::is_directory("/proc"));
    DialogScript dialogs;
    dialogs.press(wxID_YES).pickFile("/proc/kestrin-site").press(wxID_OK);
    command(ID_MENU_NEW);
    ASSERT_EQ(dialogs.seen().size(), 3u);
    EXPECT_EQ(dialogs.seen()[2].title, "Error");
    EXPECT_NE(dialogs.seen()[2].message.find("I couldn't open file for write"), std::string::npos);
    EXPECT_TRUE(gestor->isModified());
    EXPECT_EQ(installerCode(), "4321");
}

// Save As onto a place that takes no file: the installation stays with the
// file it had (none: Save then asks for a name), and Save writes there,
// where the title and the recent list say it lives.
TEST_F(FileCommandsTest, AFailedSaveAsLeavesTheInstallationWhereItWas)
{
    modifiedInstallation();
    // The chooser takes only names in folders that exist; this one takes no
    // new file, not even from root.
    const std::string nowhere = "/proc/kestrin-site";
    {
        DialogScript dialogs;
        dialogs.pickFile(nowhere).press(wxID_OK).press(wxID_CANCEL);
        command(ID_MENU_SAVE_AS);
        command(ID_MENU_SAVE);
        ASSERT_EQ(dialogs.seen().size(), 3u);
        EXPECT_EQ(dialogs.seen()[1].title, "Error");
        EXPECT_EQ(dialogs.seen()[2].kind, "file") << "never saved: Save asks for a name";
        EXPECT_EQ(dialogs.seen()[2].title, "Choose a name for your Installation");
    }
    const std::string site = folder->file("site.qvi");
    {
        DialogScript dialogs;
        dialogs.pickFile(site).press(wxID_OK);
        command(ID_MENU_SAVE_AS);
        ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"Installation saved succesfully"});
    }
    const std::string savedTitle = title();
    ASSERT_EQ(savedTitle, "site - New Installation - Connection closed - QV Kestrin");
    typeInstallerCode("5678");
    {
        DialogScript dialogs;
        dialogs.pickFile(nowhere).press(wxID_OK).press(wxID_OK);
        command(ID_MENU_SAVE_AS);
        EXPECT_EQ(title(), savedTitle);
        command(ID_MENU_SAVE);
        ASSERT_EQ(dialogs.seen().size(), 3u);
        EXPECT_EQ(dialogs.seen()[1].title, "Error");
        EXPECT_EQ(dialogs.seen()[2].message, "Installation saved succesfully");
    }
    EXPECT_EQ(gestor->installation.getPath(), site);
    EXPECT_EQ(title(), savedTitle);
    EXPECT_EQ(gestor->config.getLastInstallation(0), site);
    EXPECT_EQ(gestor->config.getLastInstallation(1), "");
    EXPECT_FALSE(gestor->isModified());
    // The file the title and the recent list name holds every edit.
    quietly(ID_MENU_CLOSE);
    quietly(ID_RECENT_1);
    ASSERT_TRUE(frame->isInstallationOpen());
    EXPECT_EQ(installerCode(), "5678");
}

// The value typed last is part of the installation whatever command comes
// next: it is asked about, and saved.
TEST_F(FileCommandsTest, AValueStillInItsFieldIsAskedAboutAndSavedBeforeTheInstallationGoes)
{
    start();
    newInstallation("KX100", "2");
    const std::string site = folder->file("site.qvi");
    ASSERT_TRUE(gestor->saveInstallationAs(site));
    gestor->config.addLastInstallation(site);
    frame->buildInstallationMenu(frame->GetMenuBar()->GetMenu(0));
    struct Case {
        wxWindowID command;
        std::string typed;
        int lastAnswer;   // what ends the command after the save, or 0
        std::vector<std::string> titles;
    } cases[] = {
        {ID_MENU_CLOSE, "4321", 0, {"Save", "Information"}},
        {ID_MENU_QUIT, "5432", wxID_NO, {"Save", "Information", "Close"}},
        {ID_MENU_NEW, "6543", wxID_CANCEL, {"Save", "Information", "Choose model"}},
        {ID_MENU_OPEN, "7654", wxID_CANCEL, {"Save", "Information", "Choose an Installation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInstallerCode(c.typed);
        {
            DialogScript dialogs;
            dialogs.press(wxID_YES).press(wxID_OK);
            if (c.lastAnswer != 0) {
                dialogs.press(c.lastAnswer);
            }
            command(c.command);
            std::vector<std::string> titles;
            for (const SeenDialog& seen : dialogs.seen()) {
                titles.push_back(seen.title);
            }
            EXPECT_EQ(titles, c.titles);
        }
        // The file holds it.
        quietly(ID_RECENT_1);
        ASSERT_TRUE(frame->isInstallationOpen());
        EXPECT_EQ(installerCode(), c.typed);
    }
}

// A value the code cannot hold is refused where it was typed, and the command
// stops there: the installer corrects it before anything goes.
TEST_F(FileCommandsTest, AValueRefusedAtTheCommitStopsTheCommand)
{
    start();
    newInstallation("KX100", "2");
    ASSERT_TRUE(gestor->saveInstallationAs(folder->file("site.qvi")));
    for (wxWindowID command : {ID_MENU_CLOSE, ID_MENU_QUIT, ID_MENU_NEW, ID_MENU_OPEN}) {
        SCOPED_TRACE(command);
        wxTextCtrl* field = typeInstallerCode("12G4");
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        this->command(command);
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].title, "Error");
        EXPECT_EQ(dialogs.seen()[0].message, "Value 12G4 of code 0001 is not valid: hexadecimal digits 0-9 A-F only");
        EXPECT_TRUE(frame->isInstallationOpen());
        EXPECT_FALSE(frame->IsBeingDeleted());
        EXPECT_EQ(toStd(field->GetValue()), "1234");
        EXPECT_EQ(installerCode(), "1234");
    }
}

TEST_F(FileCommandsTest, SavePromptYesSavesThenGoesOn)
{
    modifiedInstallation();
    const std::string path = folder->file("site.qvi");
    DialogScript dialogs;
    dialogs.press(wxID_YES).pickFile(path).press(wxID_OK).press(wxID_YES);
    command(ID_MENU_QUIT);
    ASSERT_EQ(dialogs.seen().size(), 4u);
    EXPECT_EQ(dialogs.seen()[2].message, "Installation saved succesfully");
    EXPECT_EQ(dialogs.seen()[3].message, "Do you want to close Kestrin ?");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(folder->readFile("config.xml").find("<ultim>" + path + "</ultim>"), std::string::npos);
    flushEvents();
    frame = nullptr;   // the close destroyed it
}

TEST_F(FileCommandsTest, SaveAsNamesTheTitleAndLeadsTheRecentList)
{
    start();
    newInstallation("KX100", "1");
    const std::string first = folder->file("first.qvi");
    const std::string site = folder->file("site.qvi");
    {
        DialogScript dialogs;
        dialogs.any([&first](wxDialog* dialog) {
            // Lists installations whatever the case of their extension; the
            // question before replacing a file is the program's own.
            auto* files = dynamic_cast<wxFileDialog*>(dialog);
            EXPECT_EQ(files->GetWindowStyle() & wxFD_OVERWRITE_PROMPT, 0);
            EXPECT_NE(files->GetWildcard().Find("*.QVI"), wxNOT_FOUND);
            EXPECT_NE(files->GetWildcard().Find("*.qvi"), wxNOT_FOUND);
            return static_cast<int>(DialogScript::typePath(files, toWx(first)) ? wxID_OK : wxID_CANCEL);
        });
        dialogs.press(wxID_OK).pickFile(site).press(wxID_OK);
        command(ID_TOOL_SAVE_AS);
        command(ID_MENU_SAVE_AS);
    }
    EXPECT_EQ(toStd(frame->getTitleBase()), "site");
    EXPECT_EQ(title(), "site - New Installation - Connection closed - QV Kestrin");
    EXPECT_EQ(gestor->config.getLastInstallation(0), site);
    EXPECT_EQ(gestor->config.getLastInstallation(1), first);

    // Saving an installation that has a file writes it without a dialog and
    // moves it to the front of the list.
    {
        DialogScript dialogs;
        dialogs.pickFile(first).press(wxID_YES).press(wxID_OK).press(wxID_OK);
        command(ID_MENU_SAVE_AS);
        std::filesystem::remove(first);
        command(ID_MENU_SAVE);
        ASSERT_EQ(dialogs.seen().size(), 4u);
        EXPECT_EQ(dialogs.seen()[3].message, "Installation saved succesfully");
    }
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_EQ(toStd(frame->getTitleBase()), "first");
    EXPECT_EQ(gestor->config.getLastInstallation(0), first);
    EXPECT_EQ(gestor->config.getLastInstallation(1), site);
    EXPECT_EQ(gestor->config.getLastInstallation(2), "");
}

TEST_F(FileCommandsTest, RecentItemReopensTheSavedValues)
{
    modifiedInstallation();
    const std::string path = folder->file("shop.qvi");
    {
        DialogScript dialogs;
        dialogs.pickFile(path).press(wxID_OK);
        command(ID_MENU_SAVE);
    }
    command(ID_MENU_CLOSE);
    EXPECT_FALSE(frame->isInstallationOpen());
    command(ID_RECENT_1);
    EXPECT_TRUE(frame->isInstallationOpen());
    EXPECT_EQ(installerCode(), "4321");
    EXPECT_FALSE(gestor->isModified());
    EXPECT_EQ(title(), "shop - New Installation - Connection closed - QV Kestrin");
}

TEST_F(FileCommandsTest, OpenDialogOpensTheChosenFile)
{
    start();
    newInstallation("KX100", "1");
    const std::string path = folder->file("other.qvi");
    ASSERT_TRUE(gestor->saveInstallationAs(path));
    command(ID_MENU_CLOSE);
    DialogScript dialogs;
    dialogs.pickFile(path);
    command(ID_TOOL_OPEN);
    EXPECT_EQ(dialogs.seen().at(0).title, "Choose an Installation");
    EXPECT_TRUE(frame->isInstallationOpen());
    EXPECT_EQ(toStd(frame->getTitleBase()), "other");
}

TEST_F(FileCommandsTest, RecentItemWhoseFileIsGoneShowsTheErrorAndOpensNothing)
{
    start();
    gestor->config.addLastInstallation(folder->file("gone.qvi"));
    frame->buildInstallationMenu(frame->GetMenuBar()->GetMenu(0));
    DialogScript dialogs;
    dialogs.press(wxID_OK);
    command(ID_RECENT_1);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].title, "Error");
    EXPECT_FALSE(frame->isInstallationOpen());
    EXPECT_EQ(title(), "QV Kestrin");
}

// The recent item's file was deleted: the open fails and the installation
// shown before is closed; the title no longer names it, while the reason is
// shown and after.
TEST_F(FileCommandsTest, AFailedOpenFromTheRecentListTakesTheTitleWithTheInstallation)
{
    start();
    newInstallation("KX100", "2");
    const std::string gone = folder->file("gone.qvi");
    ASSERT_TRUE(gestor->saveInstallationAs(gone));
    gestor->config.addLastInstallation(gone);
    frame->buildInstallationMenu(frame->GetMenuBar()->GetMenu(0));
    std::filesystem::remove(gone);
    ASSERT_EQ(title(), "KX100 2 - New Installation - Connection closed - QV Kestrin");
    std::string titleWhileShown;
    DialogScript dialogs;
    dialogs.any([this, &titleWhileShown](wxDialog*) {
        titleWhileShown = title();
        return static_cast<int>(wxID_OK);
    });
    command(ID_RECENT_1);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].message, "I couldn't open file for read: \n" + gone);
    EXPECT_FALSE(frame->isInstallationOpen());
    EXPECT_EQ(frame->getTree()->GetCount(), 0u);
    EXPECT_EQ(title(), "Kestrin") << "as after Close";
    EXPECT_EQ(titleWhileShown, "Kestrin");
}

// A FIFO named as an installation, on the command line, in the open dialog
// or in the recent list, is refused as a file that does not open; the
// window never waits in open() for something to write to it. Saving onto
// one is refused the same way.
TEST_F(FileCommandsTest, AnInstallationThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    Fifo fifo(folder->file("fifo.qvi"));
    ASSERT_TRUE(fifo.isMade());
    const std::string refusal = "I couldn't open file for read: \n" + fifo.getPath();
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        start({fifo.getPath()});
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].title, "Error");
        EXPECT_EQ(dialogs.seen()[0].message, refusal);
        EXPECT_FALSE(frame->isInstallationOpen());
    }
    {
        DialogScript dialogs;
        dialogs.pickFile(fifo.getPath()).press(wxID_OK);
        command(ID_TOOL_OPEN);
        ASSERT_EQ(dialogs.seen().size(), 2u);
        EXPECT_EQ(dialogs.seen()[1].message, refusal);
        EXPECT_FALSE(frame->isInstallationOpen());
    }
    gestor->config.addLastInstallation(fifo.getPath());
    frame->buildInstallationMenu(frame->GetMenuBar()->GetMenu(0));
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_RECENT_1);
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].message, refusal);
        EXPECT_FALSE(frame->isInstallationOpen());
    }
    newInstallation("KX100", "1");
    {
        DialogScript dialogs;
        dialogs.pickFile(fifo.getPath()).press(wxID_YES).press(wxID_OK);
        command(ID_MENU_SAVE_AS);
        ASSERT_EQ(dialogs.seen().size(), 3u);
        EXPECT_EQ(dialogs.seen()[2].title, "Error");
        EXPECT_EQ(dialogs.seen()[2].message, "I couldn't open file for write: \n" + fifo.getPath());
    }
    EXPECT_FALSE(fifo.waitedOn());
}

TEST_F(FileCommandsTest, ExportWritesTheProgrammingText)
{
    start();
    newInstallation("KX100", "2");
    const std::string path = folder->file("codes.txt");
    DialogScript dialogs;
    dialogs.pickFile(path).press(wxID_OK);
    command(ID_MENU_EXPORT);
    EXPECT_EQ(dialogs.seen().at(1).message, "Programing exported succesfully");
    EXPECT_NE(folder->readFile("codes.txt").find("Installer code"), std::string::npos);
}

// The file dialogs show the program folder; the installer types a path into
// another folder, or a name without an extension, and the file lands exactly
// there.
TEST_F(FileCommandsTest, SaveAsAndExportWriteWhereThePathTypedSays)
{
    start();
    newInstallation("KX100", "2");
    std::filesystem::create_directory(folder->file("saveto"));
    struct Case {
        wxWindowID command;
        std::string typed;
        std::string written;
        const char* message;
    } cases[] = {
        {ID_MENU_SAVE_AS, folder->file("saveto/site.qvi"), "saveto/site.qvi", "Installation saved succesfully"},
        {ID_MENU_EXPORT, folder->file("saveto/codes.txt"), "saveto/codes.txt", "Programing exported succesfully"},
        // Typed as it stands, a relative path is taken from the folder on
        // display.
        {ID_MENU_SAVE_AS, "saveto/other", "saveto/other.qvi", "Installation saved succesfully"},
        {ID_MENU_EXPORT, folder->file("saveto/list"), "saveto/list.txt", "Programing exported succesfully"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DialogScript dialogs;
        dialogs.pickFile(c.typed).press(wxID_OK);
        command(c.command);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(std::filesystem::exists(folder->file(c.written)));
    }
    // Nothing went to the folder on display.
    for (const char* name : {"site.qvi", "codes.txt", "other", "other.qvi", "list", "list.txt"}) {
        EXPECT_FALSE(std::filesystem::exists(folder->file(name))) << name;
    }
    EXPECT_EQ(gestor->config.getLastInstallation(0), folder->file("saveto/other.qvi"));
    EXPECT_EQ(gestor->config.getLastInstallation(1), folder->file("saveto/site.qvi"));
    EXPECT_EQ(gestor->installation.getPath(), folder->file("saveto/other.qvi"));
    EXPECT_EQ(toStd(frame->getTitleBase()), "other");
}

TEST_F(FileCommandsTest, OpenTakesAPathTypedIntoAnotherFolder)
{
    start();
    newInstallation("KX100", "1");
    std::filesystem::create_directory(folder->file("sites"));
    const std::string path = folder->file("sites/north.qvi");
    ASSERT_TRUE(gestor->saveInstallationAs(path));
    quietly(ID_MENU_CLOSE);
    DialogScript dialogs;
    dialogs.pickFile(path);
    command(ID_MENU_OPEN);
    EXPECT_TRUE(dialogs.messages().empty());
    EXPECT_TRUE(frame->isInstallationOpen());
    EXPECT_EQ(gestor->installation.getPath(), path);
    EXPECT_EQ(gestor->config.getLastInstallation(0), path);
    EXPECT_EQ(toStd(frame->getTitleBase()), "north");
}

TEST_F(FileCommandsTest, ANameGivenItsExtensionIsAskedAboutBeforeItReplacesAFile)
{
    start();
    newInstallation("KX100", "2");
    const std::string site = folder->file("site.qvi");
    folder->writeFile("site.qvi", "kept");
    {
        DialogScript dialogs;
        dialogs.pickFile(folder->file("site")).press(wxID_NO);
        command(ID_MENU_SAVE_AS);
        ASSERT_EQ(dialogs.seen().size(), 2u);
        EXPECT_EQ(dialogs.seen()[1].message, "File '" + site + "' already exists, do you really want to overwrite it?");
    }
    EXPECT_EQ(folder->readFile("site.qvi"), "kept");
    EXPECT_FALSE(std::filesystem::exists(folder->file("site")));
    EXPECT_EQ(gestor->installation.getPath(), "");
    {
        DialogScript dialogs;
        dialogs.pickFile(folder->file("site")).press(wxID_YES).press(wxID_OK);
        command(ID_MENU_SAVE_AS);
        EXPECT_EQ(dialogs.messages().back(), "Installation saved succesfully");
    }
    EXPECT_NE(folder->readFile("site.qvi"), "kept");
    EXPECT_EQ(gestor->installation.getPath(), site);
}

// Typed with its extension, the name gets the same question, and Enter keeps
// the file: the chooser does not ask one of its own with Replace for Enter.
TEST_F(FileCommandsTest, EveryNameThatWouldReplaceAFileIsAskedAboutWithNoForEnter)
{
    start();
    newInstallation("KX100", "2");
    for (const char* typed : {"site.qvi", "site"}) {
        SCOPED_TRACE(typed);
        folder->writeFile("site.qvi", "kept");
        DialogScript dialogs;
        dialogs.pickFile(folder->file(typed)).pressDefault();
        command(ID_MENU_SAVE_AS);
        ASSERT_EQ(dialogs.seen().size(), 2u);
        EXPECT_EQ(dialogs.seen()[1].message,
                  "File '" + folder->file("site.qvi") + "' already exists, do you really want to overwrite it?");
        EXPECT_EQ(folder->readFile("site.qvi"), "kept");
        EXPECT_EQ(gestor->installation.getPath(), "");
    }
}

// A folder named with an accented letter: the program keeps the path as
// Windows-1252 text (the recent list, config.xml), the file system names it
// in UTF-8.
TEST_F(FileCommandsTest, SavesAndOpensUnderAFolderNamedOutsideAscii)
{
    start();
    newInstallation("KX100", "2");
    std::filesystem::create_directory(folder->file("caf\xc3\xa9"));
    const std::string path = folder->file("caf\xe9/site.qvi");
    {
        DialogScript dialogs;
        dialogs.pickFile(path).press(wxID_OK);
        command(ID_MENU_SAVE_AS);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Installation saved succesfully"});
    }
    EXPECT_TRUE(std::filesystem::exists(folder->file("caf\xc3\xa9/site.qvi")));
    EXPECT_EQ(gestor->config.getLastInstallation(0), path);
    quietly(ID_MENU_CLOSE);
    {
        DialogScript dialogs;
        dialogs.pickFile(path);
        command(ID_TOOL_OPEN);
        EXPECT_TRUE(dialogs.messages().empty());
    }
    EXPECT_TRUE(frame->isInstallationOpen());
    EXPECT_EQ(toStd(frame->getTitleBase()), "site");
    EXPECT_TRUE(gestor->saveConfig());
    EXPECT_NE(folder->readFile("config.xml").find("<ultim>" + path + "</ultim>"), std::string::npos);
}

TEST_F(FileCommandsTest, ANameWindows1252CannotHoldIsRefusedAndNothingIsWritten)
{
    modifiedInstallation();
    const wxString path = toWx(folder->path()) + wxString::FromUTF8("/\xc5\x82\xc3\xb3" "d\xc5\xba.qvi");
    DialogScript dialogs;
    dialogs.pickFile(path).press(wxID_OK);
    command(ID_MENU_SAVE_AS);
    ASSERT_EQ(dialogs.seen().size(), 2u);
    EXPECT_EQ(dialogs.seen()[1].title, "Error");
    // The box names the file (the script reads it as Windows-1252 text).
    EXPECT_EQ(dialogs.seen()[1].message,
              "I couldn't use this name, it has characters outside Windows-1252: \n" + folder->path() +
                  "/?\xf3" "d?.qvi");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder->path()), std::filesystem::directory_iterator()),
              3) << "icons, models and config.xml only";
    EXPECT_TRUE(gestor->isModified());
    EXPECT_EQ(gestor->installation.getPath(), "");
}

TEST_F(FileCommandsTest, EmptyModelFolderEndsNewWithoutAChoice)
{
    start();
    std::filesystem::remove(folder->file("models"));
    std::filesystem::create_directory(folder->file("models"));
    DialogScript dialogs;
    command(ID_TOOL_NEW);
    EXPECT_TRUE(dialogs.seen().empty());
    EXPECT_FALSE(frame->isInstallationOpen());
}

TEST_F(FileCommandsTest, WindowCloseAnsweredNoStaysOpen)
{
    start();
    DialogScript dialogs;
    dialogs.press(wxID_NO);
    EXPECT_FALSE(frame->Close(false));
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(dialogs.seen().size(), 1u);
}

TEST_F(FileCommandsTest, SessionEndCannotBeRefusedButStillOffersTheSave)
{
    modifiedInstallation();
    const std::string path = folder->file("kept.qvi");
    DialogScript dialogs;
    dialogs.press(wxID_YES).pickFile(path).press(wxID_OK);
    EXPECT_TRUE(frame->Close(true));
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_EQ(dialogs.seen().size(), 3u);
    flushEvents();
    frame = nullptr;
}

TEST_F(FileCommandsTest, DemoInstallationIsSetForTheLocalSimulator)
{
    start({std::string(KESTRIN_DATA) + "/demo.qvi"});
    ASSERT_TRUE(frame->isInstallationOpen());
    const CDades& dades = gestor->installation.getDades();
    EXPECT_EQ(dades.getTipusConexio(), 4);
    EXPECT_EQ(dades.getIpDest(), "127.0.0.1");
    EXPECT_EQ(dades.getIpPort(), 10001);
    EXPECT_FALSE(gestor->needsLinkSettings());
    EXPECT_EQ(toStd(frame->getTitleBase()), "demo");
}

} // namespace

// The installation's reader traces every element into the log pane. An
// installation of many elements the program does not know opens with the
// pane within the limit every other log line keeps, ending with the trace
// of the file's last elements and the tree's notes.
TEST_F(FileCommandsTest, OpeningAnInstallationOfManyUnknownElementsKeepsTheLogPanesLimit)
{
    start();
    const std::string path = folder->file("unknown.qvi");
    std::ofstream(path, std::ios::binary) << unknownElementsSite(20000);
    DialogScript dialogs;
    dialogs.pickFile(path);
    command(ID_TOOL_OPEN);
    ASSERT_TRUE(frame->isInstallationOpen());
    EXPECT_EQ(toStd(frame->getTitleBase()), "unknown");
    const std::string pane = logText();
    EXPECT_LE(pane.size(), 64000u);
    EXPECT_NE(pane.find("foundElement: zq atr:  val: 19999\n"), std::string::npos);
    EXPECT_NE(pane.find("\ngrup: "), std::string::npos);
}
