// File rows of a flash group: what a row shows of its file, what the commit
// pass writes back, "Browse..." writing the chosen file at once, and the
// Send of a file chosen on a row.

#include "tests/gui/GuiHarness.h"
#include "tests/gui/ConnectedFrameTest.h"
#include "app/MyFrame.h"
#include "controller/CGestor.h"

#include "panels/toolkit/Text1252.h"
#include "link/ProtocolCodes.h"
#include "model/CFitxer.h"
#include "panels/programming/CPanelEdit.h"
#include "panels/programming/CPanelFitxer.h"
#include "panels/programming/CPanelFlashGrup.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Whether one of the dialog's patterns (separated by ';') shows the file name.
bool offers(const wxString& wildcard, const wxString& name)
{
    for (const wxString& pattern : wxSplit(wildcard, ';')) {
        if (wxMatchWild(pattern, name)) {
            return true;
        }
    }
    return false;
}

// A click on a row's button, as the toolkit delivers it.
void click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

class FileRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new wxFrame(nullptr, wxID_ANY, "rows");
        file.setIndex(3);
        file.setDescr("Config");
        file.setLong(1);
    }
    void TearDown() override
    {
        window->Destroy();
        flushEvents();
    }

    CPanelFitxer* makeRow(CFitxer* bound)
    {
        auto* row = new CPanelFitxer(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                     "scrolledWindow");
        row->setFitxer(bound);
        return row;
    }

    wxFrame* window = nullptr;
    CFitxer file;
};

TEST_F(FileRowTest, ShowsIndexDescriptionPathAndSelection)
{
    file.setFileName("/data/config.bin");
    file.setSelected(true);
    CPanelFitxer* row = makeRow(&file);

    ASSERT_NE(row->getLabel(), nullptr);
    EXPECT_EQ(toStd(row->getLabel()->GetLabel()), " 3 - Config");
    EXPECT_EQ(toStd(row->getPathText()->GetValue()), "/data/config.bin");
    EXPECT_TRUE(row->getCheckBox()->GetValue());
    EXPECT_EQ(toStd(row->getBrowseButton()->GetLabel()), "Browse...");
    EXPECT_EQ(row->getBrowseButton()->GetId(), CPanelFitxer::ID_BROWSE);
    EXPECT_EQ(row->GetBackgroundColour(), wxColour(221, 221, 221));

    // The redraw pass puts the record back over whatever the controls hold.
    row->getPathText()->ChangeValue("typed");
    row->getCheckBox()->SetValue(false);
    EXPECT_TRUE(row->showValues());
    EXPECT_EQ(toStd(row->getPathText()->GetValue()), "/data/config.bin");
    EXPECT_TRUE(row->getCheckBox()->GetValue());
}

TEST_F(FileRowTest, CommitWritesPathAndSelectionAndRereadsAChangedFile)
{
    ProgramFolder folder;
    folder.writeFile("a.bin", "aaaa");
    folder.writeFile("b.bin", "bbbbbbbb");
    file.setFileName(folder.file("a.bin"));
    ASSERT_EQ(file.getDataLength(), 5);   // four bytes and the end mark

    CPanelFitxer* row = makeRow(&file);
    EXPECT_FALSE(row->getCheckBox()->GetValue());
    row->getPathText()->ChangeValue(toWx(folder.file("b.bin")));
    row->getCheckBox()->SetValue(true);
    // Nothing reaches the record before the commit pass.
    EXPECT_EQ(file.getFileName(), folder.file("a.bin"));
    EXPECT_FALSE(file.isSelected());

    EXPECT_TRUE(row->readValues());
    EXPECT_EQ(file.getFileName(), folder.file("b.bin"));
    EXPECT_TRUE(file.isSelected());
    EXPECT_EQ(file.getDataLength(), 9);
}

// A path typed by hand is held to what the file dialogs take: a character
// the installation file cannot hold is refused by the dialogs' own words.
TEST_F(FileRowTest, CommitRefusesATypedPathOutsideWindows1252)
{
    ProgramFolder folder;
    folder.writeFile("a.bin", "aaaa");
    file.setFileName(folder.file("a.bin"));
    CPanelFitxer* row = makeRow(&file);
    const wxString typed = toWx(folder.path()) + wxString::FromUTF8("/\xe6\x97\xa5\xe6\x9c\xac.bin");
    row->getPathText()->Clear();
    row->getPathText()->WriteText(typed);
    DialogScript dialogs;
    dialogs.press(wxID_OK);
    EXPECT_FALSE(row->readValues());
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].shownMessage,
              "Config: I couldn't use this name, it has characters outside Windows-1252: \n" + typed);
    EXPECT_EQ(file.getFileName(), folder.file("a.bin"));
    EXPECT_EQ(toStd(row->getPathText()->GetValue()), folder.file("a.bin"));
}

TEST_F(FileRowTest, WithoutAFileTheRowIsEmptyAndRefusesBothPasses)
{
    CPanelFitxer* row = makeRow(nullptr);
    EXPECT_EQ(row->getFitxer(), nullptr);
    EXPECT_EQ(row->getPathText(), nullptr);
    EXPECT_TRUE(row->GetChildren().empty());
    EXPECT_FALSE(row->showValues());
    EXPECT_FALSE(row->readValues());
}

TEST_F(FileRowTest, BrowseWritesTheChosenFileIntoRecordAndRowAtOnce)
{
    // The chooser opens only files in folders that exist.
    ProgramFolder folder;
    const std::string path = folder.file("a.bin");
    folder.writeFile("a.bin", "aaaa");
    CPanelFitxer* row = makeRow(&file);
    DialogScript script;
    script.pickFile(path);
    click(row->getBrowseButton());

    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].kind, "file");
    EXPECT_EQ(script.seen()[0].title, "Flash file");
    EXPECT_TRUE(script.seen()[0].style & wxFD_OPEN);
    EXPECT_EQ(file.getFileName(), path);
    EXPECT_TRUE(file.isSelected());
    EXPECT_EQ(toStd(row->getPathText()->GetValue()), path);
    EXPECT_TRUE(row->getCheckBox()->GetValue());
}

// The dialog shows the folder it opened in; the installer types the path of a
// file elsewhere, in a folder named in ASCII or not.
TEST_F(FileRowTest, BrowseTakesAPathTypedIntoAnotherFolderUnderAnyName)
{
    ProgramFolder folder;
    for (const char* name : {"flash", "w\xc3\xa9" "b"}) {
        std::filesystem::create_directory(folder.file(name));
        std::ofstream(folder.file(std::string(name) + "/a.bin"), std::ios::binary) << "aaaa";
    }
    CPanelFitxer* row = makeRow(&file);
    for (const std::string& path : {folder.file("flash/a.bin"), folder.file("w\xe9" "b/a.bin")}) {
        DialogScript script;
        script.pickFile(path);
        click(row->getBrowseButton());
        EXPECT_EQ(file.getFileName(), path);
        EXPECT_EQ(toStd(row->getPathText()->GetValue()), path);
        EXPECT_EQ(file.getDataLength(), 5) << path << ": four bytes and the end mark";
    }
}

TEST_F(FileRowTest, BrowseOffersFilesOfEveryName)
{
    CPanelFitxer* row = makeRow(&file);
    wxString wildcard;
    DialogScript script;
    script.any([&](wxDialog* dialog) {
        if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
            wildcard = files->GetWildcard();
        }
        return static_cast<int>(wxID_CANCEL);
    });
    click(row->getBrowseButton());
    for (const char* name : {"a.bin", "LOGO.BMP", "firmware"}) {
        EXPECT_TRUE(offers(wildcard, name)) << name << " with " << wildcard;
    }
}

TEST_F(FileRowTest, BrowseCancelledChangesNothing)
{
    file.setFileName("/data/old.bin");
    CPanelFitxer* row = makeRow(&file);
    row->getPathText()->ChangeValue("typed but not committed");
    DialogScript script;
    script.press(wxID_CANCEL);
    click(row->getBrowseButton());

    EXPECT_EQ(file.getFileName(), "/data/old.bin");
    EXPECT_FALSE(file.isSelected());
    EXPECT_EQ(toStd(row->getPathText()->GetValue()), "typed but not committed");
    EXPECT_FALSE(row->getCheckBox()->GetValue());
}

#ifdef KESTRIN_HAVE_PANELSIM

// The sample model's web-server group against the simulated panel.
class FileRowSendTest : public ConnectedFrameTest {
protected:
    void SetUp() override
    {
        ConnectedFrameTest::SetUp();
        // The panel's erase time passes at once.
        gestor->clock = &erases;
    }

    // What the panel holds, up to past the logo's space (sector 64 of the
    // group's area at 0x10000).
    std::vector<unsigned char> fillFlash()
    {
        std::vector<unsigned char> flash(0x58000);
        for (size_t i = 0; i < flash.size(); ++i) {
            flash[i] = static_cast<unsigned char>(i * 7 + 3);
        }
        panel.writeFlash(0, flash);
        return flash;
    }

    // The logo row of the web-server page, its file chosen with "Browse...".
    CPanelFitxer* browseLogo(const std::string& name)
    {
        select("Web server");
        CPanelFlashGrup* page = frame->getPanelEdit()->getFlashGrupPanel();
        if (page == nullptr || page->getFitxerRows().size() != 1u) {
            ADD_FAILURE() << "no logo row";
            return nullptr;
        }
        CPanelFitxer* logoRow = page->getFitxerRows()[0];
        EXPECT_EQ(toStd(logoRow->getLabel()->GetLabel()), " 2 - Logo picture");
        DialogScript script;
        script.pickFile(folder->file(name));
        click(logoRow->getBrowseButton());
        EXPECT_TRUE(logoRow->getCheckBox()->GetValue());
        return logoRow;
    }

    // Send, with what the boxes said: one box when it is refused, none when
    // it goes well.
    std::vector<std::string> send(bool refused)
    {
        DialogScript dialogs;
        if (refused) {
            dialogs.press(wxID_OK);
        }
        command(ID_TOOL_SEND);
        return dialogs.messages();
    }

    VirtualClock erases;
};

TEST_F(FileRowSendTest, AFileLargerThanItsRowsSpaceIsRefusedAtSendWithThePanelUntouched)
{
    folder->writeFile("logo.bmp", std::string(40960, 'L'));
    const std::vector<unsigned char> flash = fillFlash();
    ASSERT_NE(browseLogo("logo.bmp"), nullptr);
    panel.clearReceived();

    DialogScript dialogs;
    dialogs.press(wxID_OK);
    command(ID_TOOL_SEND);
    EXPECT_TRUE(panel.receivedCommands(CommandCode::EraseFlashPage).empty());
    EXPECT_TRUE(panel.receivedCommands(CommandCode::FlashData).empty());
    EXPECT_TRUE(panel.readFlash(0, static_cast<int>(flash.size())) == flash) << "the panel's flash changed";
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{"File larger than its space in the flash: " + folder->file("logo.bmp") +
                                       "\nThe file holds 40960 bytes; the space of 2 - Logo picture holds 32768 "
                                       "bytes (8 sectors).\nNothing was erased or written."});
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].title, "Error");
    EXPECT_TRUE(frame->isConnected());
}

// The logo is sent, then the installer's picture program writes it again
// under the same name: each Send takes the file as it is at that moment.
TEST_F(FileRowSendTest, EachSendTakesTheRowsFileAsItIsOnDiskThen)
{
    const int logoAt = 0x50000;
    const auto withEndMark = [](const std::string& bytes) {
        std::vector<unsigned char> expected(bytes.begin(), bytes.end());
        expected.push_back(0xFF);
        return expected;
    };
    const std::string first(1000, 'A');
    folder->writeFile("logo.bin", first);
    fillFlash();
    ASSERT_NE(browseLogo("logo.bin"), nullptr);
    EXPECT_TRUE(send(false).empty()) << gestor->getLastError();
    ASSERT_TRUE(panel.readFlash(logoAt, 1001) == withEndMark(first));

    // Re-exported larger than the row's space: refused, the panel as it was.
    folder->writeFile("logo.bin", std::string(40960, 'L'));
    std::vector<unsigned char> flash = panel.readFlash(0, 0x58000);
    panel.clearReceived();
    EXPECT_EQ(send(true), std::vector<std::string>{"File larger than its space in the flash: " + folder->file("logo.bin") +
                                               "\nThe file holds 40960 bytes; the space of 2 - Logo picture holds "
                                               "32768 bytes (8 sectors).\nNothing was erased or written."});
    EXPECT_TRUE(panel.receivedCommands(CommandCode::EraseFlashPage).empty());
    EXPECT_TRUE(panel.readFlash(0, 0x58000) == flash) << "the panel's flash changed";

    // Replaced by another picture of the same size: the panel gets the new one.
    const std::string second(1000, 'B');
    folder->writeFile("logo.bin", second);
    EXPECT_TRUE(send(false).empty()) << gestor->getLastError();
    EXPECT_TRUE(panel.readFlash(logoAt, 1001) == withEndMark(second)) << "the panel got the old picture";

    // Gone: the Send names it and leaves the panel untouched.
    std::filesystem::remove(folder->file("logo.bin"));
    flash = panel.readFlash(0, 0x58000);
    panel.clearReceived();
    EXPECT_EQ(send(true), std::vector<std::string>{"Can not read file " + folder->file("logo.bin")});
    EXPECT_TRUE(panel.receivedCommands(CommandCode::EraseFlashPage).empty());
    EXPECT_TRUE(panel.readFlash(0, 0x58000) == flash) << "the panel's flash changed";
    EXPECT_TRUE(frame->isConnected());
}

#endif

} // namespace
