// Web-server image rows: the header values of the chosen image, the source
// folder, and the compile through the image compiler library of the program
// folder with every way it can end.

#include "tests/gui/GuiHarness.h"
#include "tests/gui/ConnectedFrameTest.h"
#include "app/MyFrame.h"
#include "controller/CGestor.h"

#include "panels/toolkit/Text1252.h"
#include "model/CFitxer.h"
#include "link/ProtocolCodes.h"
#include "panels/programming/CPanelEdit.h"
#include "panels/programming/CPanelFlashGrup.h"
#include "panels/programming/CPanelWebserver.h"
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Texts = std::array<std::string, CPanelWebserver::HeaderFieldCount>;

// The directory dialog keeps its answer where only its own accept handler
// writes; a scripted answer puts it there the same way.
struct DirAccess : wxDirDialog {
    // The member pointer is named through DirAccess, because C++ lets a derived class reach a
    // protected member only through its own type. The pointer itself belongs to the base class, so
    // it applies to a plain wxDirDialog without a cast.
    static void choose(wxDirDialog* dialog, const wxString& path) { dialog->*(&DirAccess::m_path) = path; }
};

// A 48-byte image header with the given fields, then a little payload.
std::string imageBytes(const char* id, uint8_t major, uint8_t minor, const char* date, const char* time,
                       uint32_t fat, uint32_t files, uint32_t data, uint32_t sectors)
{
    // The 48 header bytes are followed by 16 zero bytes of payload. Whatever is not written below
    // stays zero.
    std::string bytes(64, '\0');
    // The id may be shorter than four characters: the copy ends at its first zero byte and the
    // rest of the field stays zero.
    std::memcpy(&bytes[0], id, std::min<size_t>(4, std::strlen(id)));
    bytes[4] = static_cast<char>(major);
    bytes[5] = static_cast<char>(minor);
    // Date and time are copied as four bytes whatever they hold, so a zero byte inside survives.
    // Callers must pass at least four bytes.
    std::memcpy(&bytes[8], date, 4);
    std::memcpy(&bytes[12], time, 4);
    const uint32_t numbers[4] = {fat, files, data, sectors};
    for (int n = 0; n < 4; ++n) {
        for (int i = 0; i < 4; ++i) {
            // Numbers are stored low byte first, from offset 16 in steps of four: FAT size at 16,
            // files at 20, data size at 24, sectors at 28. A FAT size of 192 becomes C0 00 00 00.
            bytes[16 + 4 * n + i] = static_cast<char>((numbers[n] >> (8 * i)) & 0xFF);
        }
    }
    return bytes;
}

// Passes the exact length along, so the cases can probe the size limit with strings of 31 and 32
// bytes.
Texts headerOf(const std::string& bytes)
{
    return CPanelWebserver::headerTexts(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        static_cast<int32_t>(bytes.size()));
}

// Reads the labels in header order, so one comparison covers the whole header. Tests that look at
// single fields use these positions: 0 id, 1 version, 4 FAT size, 5 number of files, 6 data size.
Texts headerShown(CPanelWebserver* row)
{
    Texts texts;
    for (int i = 0; i < CPanelWebserver::HeaderFieldCount; ++i) {
        texts[i] = toStd(row->getHeaderValue(i)->GetLabel());
    }
    return texts;
}

// A click on one of the row's buttons, as the toolkit delivers it.
void click(CPanelWebserver* row, wxWindowID id)
{
    // A failed ASSERT leaves this function but not the calling test, which goes on without the
    // click.
    wxWindow* button = row->FindWindow(id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    // ProcessEvent runs the handler before it returns, modal dialogs included. A test must
    // therefore set up its DialogScript before the click, and may check the results right after
    // it.
    button->GetEventHandler()->ProcessEvent(event);
}

// The record is a member of the fixture and not a local of the test, so it is still alive when
// TearDown destroys the rows that point to it. The rows themselves belong to the frame.
class WebserverRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new wxFrame(nullptr, wxID_ANY, "rows");
        // The index and the description together form the row's label, " 1 - Web pages image".
        file.setIndex(1);
        file.setDescr("Web pages image");
        file.setRom(true);
        // The space is counted in sectors of 4096 bytes, so 64 gives 262144 bytes, ample for the
        // small images of most tests here.
        file.setLong(64);
    }
    void TearDown() override
    {
        window->Destroy();
        flushEvents();
    }

    CPanelWebserver* makeRow()
    {
        auto* row = new CPanelWebserver(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER,
                                        "scrolledWindow");
        // The tests read the row's controls straight after this call, with no showValues in
        // between, so setting the record must also fill the row.
        row->setFitxer(&file);
        return row;
    }

    // The compiler library of the build, placed in the program folder.
    void installCompiler() { fs::create_symlink(KESTRIN_KROBEL, folder.file(CPanelWebserver::LibraryName)); }

    ProgramFolder folder;
    wxFrame* window = nullptr;
    CFitxer file;
};

// What the eight fields show when there is no readable header. The spaces around the dash are part
// of the text.
const Texts NoImage = {" - ", " - ", " - ", " - ", " - ", " - ", " - ", " - "};

TEST(WebserverHeader, ShowsTheFieldsOfTheFirst32Bytes)
{
    // Texts end at the first zero byte: the date bytes '0', '1', 0, '2' show "01". The literals
    // are split after \0 because a following digit would be read as part of the octal escape. Each
    // version byte is added to the character '0', so 10 gives ':', the character after '9'.
    // Numbers are unsigned, so 0x80000000 shows 2147483648. The header needs 32 bytes: 31 give no
    // values, while 32 zero bytes give empty texts and zeros.
    struct Case {
        const char* what;
        std::string bytes;
        Texts texts;
    } cases[] = {
        {"ordinary", imageBytes("KWEB", 1, 2, "1212", "1530", 128, 2, 4000, 2),
         {"KWEB", "1.2", "1212", "1530", "128", "2", "4000", "2"}},
        {"text ends at a zero byte", imageBytes(std::string("AB\0C", 4).c_str(), 1, 0, "01\0" "2", "9\0" "00", 0, 0, 0, 0),
         {"AB", "1.0", "01", "9", "0", "0", "0", "0"}},
        {"version byte past nine", imageBytes("X", 10, 0, "0000", "0000", 4096, 0, 0, 0),
         {"X", ":.0", "0000", "0000", "4096", "0", "0", "0"}},
        {"largest numbers", imageBytes("KWEB", 0, 0, "0000", "0000", 0xFFFFFFFF, 0xFFFFFFFF, 0x80000000, 1),
         {"KWEB", "0.0", "0000", "0000", "4294967295", "4294967295", "2147483648", "1"}},
        {"shorter than the shown header", std::string(31, 'A'), NoImage},
        {"exactly the shown header", std::string(32, '\0'), {"", "0.0", "", "", "0", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(headerOf(c.bytes), c.texts) << c.what;
    }
    // The length would be enough here, so the null pointer has to be caught by itself.
    EXPECT_EQ(CPanelWebserver::headerTexts(nullptr, 48), NoImage);
}

TEST_F(WebserverRowTest, ANewRowWithoutImageShowsTheFileRowCaptionsAndNoValues)
{
    CPanelWebserver* row = makeRow();
    EXPECT_EQ(toStd(row->getLabel()->GetLabel()), " 1 - Web pages image");
    EXPECT_EQ(toStd(row->getPathText()->GetValue()), "");
    EXPECT_FALSE(row->getCheckBox()->GetValue());
    EXPECT_EQ(toStd(row->getDirText()->GetValue()), "");
    // Compared letter for letter, leading space included, and in the same order as the header
    // values.
    const char* captions[] = {" ID", " Version", " Date", " Time", " FAT size", " Numer of files", " Data size",
                              " Sectors"};
    for (int i = 0; i < CPanelWebserver::HeaderFieldCount; ++i) {
        EXPECT_EQ(toStd(row->getHeaderCaption(i)->GetLabel()), captions[i]);
    }
    EXPECT_EQ(headerShown(row), NoImage);
    EXPECT_EQ(toStd(row->FindWindow(CPanelWebserver::ID_BROWSE)->GetLabel()), "Browse...");
    EXPECT_EQ(toStd(row->FindWindow(CPanelWebserver::ID_DIR)->GetLabel()), "...");
    EXPECT_EQ(toStd(row->FindWindow(CPanelWebserver::ID_COMPILE)->GetLabel()), "Compile");
}

TEST_F(WebserverRowTest, ShowsTheHeaderOfTheChosenImageAndNoValuesForAMissingOne)
{
    folder.writeFile("web.rom", imageBytes("KWEB", 1, 0, "0112", "0930", 64, 1, 10, 1));
    // The name and the selection are set before the row is made, so its first drawing must already
    // read the image.
    file.setFileName(folder.file("web.rom"));
    file.setSelected(true);
    CPanelWebserver* row = makeRow();
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(headerShown(row), (Texts{"KWEB", "1.0", "0112", "0930", "64", "1", "10", "1"}));
    EXPECT_TRUE(row->getCheckBox()->GetValue());

    // ChangeValue sends no text event, so the record keeps the old name until readValues copies
    // the text into it.
    row->getPathText()->ChangeValue(toWx(folder.file("missing.rom")));
    // A name without a file behind it is still committed. It shows up at the next showValues,
    // which finds no header to read.
    EXPECT_TRUE(row->readValues());
    EXPECT_EQ(file.getFileName(), folder.file("missing.rom"));
    EXPECT_TRUE(row->showValues());
    EXPECT_EQ(headerShown(row), NoImage);
}

TEST_F(WebserverRowTest, WithoutAFileTheRowRefusesBothPasses)
{
    auto* row = new CPanelWebserver(window);
    row->setFitxer(nullptr);
    EXPECT_FALSE(row->showValues());
    EXPECT_FALSE(row->readValues());
    // With no record the row has no header labels at all, so getHeaderValue gives null.
    EXPECT_EQ(row->getHeaderValue(0), nullptr);
}

TEST_F(WebserverRowTest, BrowseTakesTheImageAndShowsItsHeader)
{
    folder.writeFile("site.rom", imageBytes("KWEB", 1, 0, "0112", "0930", 128, 2, 99, 1));
    CPanelWebserver* row = makeRow();
    DialogScript script;
    script.pickFile(folder.file("site.rom"));
    click(row, CPanelWebserver::ID_BROWSE);

    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].title, "FLASH file (ROM)");
    EXPECT_TRUE(script.seen()[0].style & wxFD_OPEN);
    // Browse writes the record directly and selects the file as well; no readValues is needed in
    // between.
    EXPECT_EQ(file.getFileName(), folder.file("site.rom"));
    EXPECT_TRUE(file.isSelected());
    EXPECT_EQ(toStd(row->getPathText()->GetValue()), folder.file("site.rom"));
    EXPECT_EQ(headerShown(row)[5], "2");
}

TEST_F(WebserverRowTest, BothFileDialogsOfferImagesWhateverTheCaseOfTheirName)
{
    // Needed for the second dialog: without the library, Compile stops at an error box before it
    // asks for a file.
    installCompiler();
    CPanelWebserver* row = makeRow();
    std::vector<wxString> wildcards;
    DialogScript script;
    // Notes the filter of a file dialog and cancels it, so neither click goes on to read or write
    // an image. A dialog of another kind adds nothing, and the count below then fails.
    const auto seeWildcard = [&](wxDialog* dialog) {
        if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
            wildcards.push_back(files->GetWildcard());
        }
        return static_cast<int>(wxID_CANCEL);
    };
    script.any(seeWildcard).any(seeWildcard);
    click(row, CPanelWebserver::ID_BROWSE);
    click(row, CPanelWebserver::ID_COMPILE);
    ASSERT_EQ(wildcards.size(), 2u);
    for (const wxString& wildcard : wildcards) {
        // The filter is a list of patterns separated by semicolons. wxMatchWild tells upper from
        // lower case, so *.rom alone would not offer SITE.ROM.
        const wxArrayString patterns = wxSplit(wildcard, ';');
        const auto offered = [&](const char* name) {
            return std::any_of(patterns.begin(), patterns.end(),
                               [&](const wxString& pattern) { return wxMatchWild(pattern, name); });
        };
        EXPECT_TRUE(offered("site.rom")) << wildcard;
        EXPECT_TRUE(offered("SITE.ROM")) << wildcard;
        EXPECT_FALSE(offered("site.htm")) << wildcard;
    }
}

TEST_F(WebserverRowTest, DirectoryDialogFillsTheFolderTextOnlyOnOk)
{
    CPanelWebserver* row = makeRow();
    row->getDirText()->ChangeValue("/old/site");
    {
        // Each script lives in its own block, so the first is gone before the second begins to
        // answer dialogs.
        DialogScript script;
        script.any([](wxDialog* dialog) {
            auto* dirs = dynamic_cast<wxDirDialog*>(dialog);
            EXPECT_NE(dirs, nullptr);
            if (dirs != nullptr) {
                EXPECT_EQ(toStd(dirs->GetMessage()), "Dir");
                // A path is set although the dialog is cancelled. The row must go by the dialog's
                // result and not by whether a path is there.
                DirAccess::choose(dirs, "/chosen/but/cancelled");
            }
            return static_cast<int>(wxID_CANCEL);
        });
        click(row, CPanelWebserver::ID_DIR);
    }
    EXPECT_EQ(toStd(row->getDirText()->GetValue()), "/old/site");
    {
        DialogScript script;
        script.any([](wxDialog* dialog) {
            DirAccess::choose(dynamic_cast<wxDirDialog*>(dialog), "/new/site");
            return static_cast<int>(wxID_OK);
        });
        click(row, CPanelWebserver::ID_DIR);
    }
    EXPECT_EQ(toStd(row->getDirText()->GetValue()), "/new/site");
    // The folder is the row's own: the record does not hold it.
    EXPECT_TRUE(row->readValues());
    // The commit succeeds and the file name stays empty, so the folder text was not taken for the
    // image path.
    EXPECT_EQ(file.getFileName(), "");
}

TEST_F(WebserverRowTest, CompileReplacesTheImageUnderTheSamePathAndShowsTheNewHeader)
{
    installCompiler();
    // One file lies in a subfolder, so the count of 2 below also shows that the compiler goes down
    // into folders.
    fs::create_directories(folder.file("site/img"));
    folder.writeFile("site/index.htm", "<html></html>");
    folder.writeFile("site/img/logo.gif", "GIF89a");
    folder.writeFile("web.rom", imageBytes("OLD", 0, 9, "0000", "0000", 0, 0, 0, 1));
    file.setFileName(folder.file("web.rom"));
    CPanelWebserver* row = makeRow();
    // Makes sure the old header was on show, so that "KWEB" later proves a redraw.
    ASSERT_EQ(headerShown(row)[0], "OLD");
    row->getDirText()->ChangeValue(toWx(folder.file("site")));

    // The image is replaced when the installer says so; Enter would keep it.
    DialogScript script;
    // The answers are used in order: the save dialog, the question about overwriting, then the
    // result box.
    script.pickFile(folder.file("web.rom")).press(wxID_YES).press(wxID_OK);
    click(row, CPanelWebserver::ID_COMPILE);

    ASSERT_EQ(script.seen().size(), 3u);
    EXPECT_EQ(script.seen()[0].title, "FLASH file (ROM)");
    EXPECT_TRUE(script.seen()[0].style & wxFD_SAVE);
    // The row asks its own question. With this style the toolkit would ask a second one.
    EXPECT_FALSE(script.seen()[0].style & wxFD_OVERWRITE_PROMPT);
    EXPECT_EQ(script.messages(),
              (std::vector<std::string>{"File '" + folder.file("web.rom") +
                                            "' already exists, do you really want to overwrite it?",
                                        "ok"}));
    // This style makes No the default button, so Enter keeps the old image.
    EXPECT_TRUE(script.seen()[1].style & wxNO_DEFAULT);
    EXPECT_EQ(script.seen()[2].title, toStd(wxMessageBoxCaptionStr)) << "the toolkit's own caption";
    const Texts texts = headerShown(row);
    EXPECT_EQ(texts[0], "KWEB");
    EXPECT_EQ(texts[1], "1.0");
    // Two file entries and the closing one, at 64 bytes each, make 192.
    EXPECT_EQ(texts[4], "192");
    EXPECT_EQ(texts[5], "2");
    // 13 bytes of index.htm and 6 of logo.gif.
    EXPECT_EQ(texts[6], "19");
    EXPECT_EQ(file.getFileName(), folder.file("web.rom"));
    EXPECT_TRUE(file.isSelected());
    EXPECT_TRUE(row->getCheckBox()->GetValue());
    // The library reports into the program folder.
    EXPECT_NE(folder.readFile("log.txt").find("result 0"), std::string::npos);
}

TEST_F(WebserverRowTest, CompileToANewPathMakesItTheFilesPath)
{
    installCompiler();
    fs::create_directories(folder.file("site"));
    folder.writeFile("site/index.htm", "home");
    CPanelWebserver* row = makeRow();
    row->getDirText()->ChangeValue(toWx(folder.file("site")));

    DialogScript script;
    // Two answers are enough: new.rom does not exist yet, so nothing is asked about overwriting.
    script.pickFile(folder.file("new.rom")).press(wxID_OK);
    click(row, CPanelWebserver::ID_COMPILE);

    EXPECT_EQ(file.getFileName(), folder.file("new.rom"));
    EXPECT_EQ(toStd(row->getPathText()->GetValue()), folder.file("new.rom"));
    EXPECT_EQ(headerShown(row)[5], "1");
}

// The compile went well but its image needs more than the row's space: the
// installer hears it at once, not first at the Send that refuses it.
TEST_F(WebserverRowTest, CompileOfAnImageLargerThanTheRowsSpaceSaysSo)
{
    installCompiler();
    // One sector, 4096 bytes, which the page of 5000 bytes exceeds even without header and
    // entries.
    file.setLong(1);
    fs::create_directories(folder.file("site"));
    folder.writeFile("site/index.htm", std::string(5000, 'h'));
    CPanelWebserver* row = makeRow();
    row->getDirText()->ChangeValue(toWx(folder.file("site")));

    DialogScript script;
    script.pickFile(folder.file("big.rom")).press(wxID_OK);
    click(row, CPanelWebserver::ID_COMPILE);

    // Header, one entry and the closing one, then the page.
    const int imageBytes = 48 + 2 * 64 + 5000;
    // 48 + 128 + 5000 = 5176 bytes. The image is written whole in spite of the smaller space.
    ASSERT_EQ(fs::file_size(folder.file("big.rom")), static_cast<uintmax_t>(imageBytes));
    EXPECT_EQ(script.messages(),
              std::vector<std::string>{"ok\nFile larger than its space in the flash: " + folder.file("big.rom") +
                                       "\nThe file holds " + std::to_string(imageBytes) +
                                       " bytes; the space of 1 - Web pages image holds 4096 bytes (1 sector)."
                                       "\nThe image cannot be sent until it fits its space."});
    // The image is the row's all the same: Send refuses it by name.
    EXPECT_EQ(file.getFileName(), folder.file("big.rom"));
    EXPECT_TRUE(file.isSelected());
    // Loading refuses the oversized image with a null result, although the record keeps its name
    // and selection.
    EXPECT_EQ(file.loadFile(), nullptr);
}

TEST_F(WebserverRowTest, FailedCompilesLeaveTheRowAsItWas)
{
    folder.writeFile("web.rom", imageBytes("OLD", 0, 9, "0000", "0000", 0, 0, 0, 1));
    file.setFileName(folder.file("web.rom"));
    CPanelWebserver* row = makeRow();
    // Kept for the end of the test: the failed attempts below run one after another on the same
    // row, and the header must still match this copy.
    const Texts before = headerShown(row);

    // No library in the program folder.
    {
        DialogScript script;
        // A single answer: without the library the compile ends before the save dialog.
        script.press(wxID_OK);
        click(row, CPanelWebserver::ID_COMPILE);
        EXPECT_EQ(script.messages(), std::vector<std::string>{"DLL Error"});
    }
    installCompiler();
    // Save dialog cancelled.
    {
        DialogScript script;
        script.press(wxID_CANCEL);
        click(row, CPanelWebserver::ID_COMPILE);
        // Cancelling is no error, so no message follows.
        EXPECT_TRUE(script.messages().empty());
    }
    // The folder text left empty reaches the library as it is.
    {
        DialogScript script;
        // Yes to overwriting allows the replacement, yet the compile fails. The check for "OLD" at
        // the end shows that the existing image survives this.
        script.pickFile(folder.file("web.rom")).press(wxID_YES).press(wxID_OK);
        click(row, CPanelWebserver::ID_COMPILE);
        EXPECT_EQ(script.messages().back(), "Error! #-2\nNo source folder given");
    }
    EXPECT_NE(folder.readFile("log.txt").find("result -2"), std::string::npos);
    // An image the folder cannot take: the box says which file.
    row->getDirText()->ChangeValue(toWx(folder.path()));
    // Files cannot be created in /proc, even with root rights, so the write fails whoever runs the
    // test. An ordinary write-protected folder would not stop root.
    ASSERT_TRUE(fs::is_directory("/proc"));
    {
        DialogScript script;
        script.pickFile("/proc/kestrin-web.rom").press(wxID_OK);
        click(row, CPanelWebserver::ID_COMPILE);
        EXPECT_EQ(script.messages(),
                  std::vector<std::string>{"Error! #-6\nThe image file cannot be written: /proc/kestrin-web.rom"});
    }
    EXPECT_EQ(headerShown(row), before);
    EXPECT_EQ(file.getFileName(), folder.file("web.rom"));
    // The record was not selected before, and a failed compile must not select it.
    EXPECT_FALSE(file.isSelected());
    EXPECT_EQ(folder.readFile("web.rom").substr(0, 3), "OLD");
}

// The dialogs show the program folder; the installer types paths elsewhere,
// and the source folder is named with an accented letter.
TEST_F(WebserverRowTest, BrowseAndCompileTakePathsTypedIntoOtherFoldersUnderAnyName)
{
    installCompiler();
    fs::create_directories(folder.file("images"));
    folder.writeFile("images/site.rom", imageBytes("KWEB", 1, 0, "0112", "0930", 128, 2, 99, 1));
    // On disk the name is UTF-8, where the accented letter takes two bytes. The literal is split
    // because the b after it is a hexadecimal digit and would be read as part of the escape.
    fs::create_directories(folder.file("w\xc3\xa9" "b"));
    folder.writeFile("w\xc3\xa9" "b/\xc3\xadndex.htm", "home");
    CPanelWebserver* row = makeRow();
    {
        DialogScript script;
        script.pickFile(folder.file("images/site.rom"));
        click(row, CPanelWebserver::ID_BROWSE);
    }
    EXPECT_EQ(file.getFileName(), folder.file("images/site.rom"));
    EXPECT_EQ(headerShown(row)[5], "2");

    // The same folder in Windows-1252, where the letter is the single byte E9. toWx expects this
    // form, while the files above were created under UTF-8 names.
    row->getDirText()->ChangeValue(toWx(folder.file("w\xe9" "b")));
    {
        // Typed without the extension, the image gets the dialog's own.
        DialogScript script;
        script.pickFile(folder.file("images/web")).press(wxID_OK);
        click(row, CPanelWebserver::ID_COMPILE);
        EXPECT_EQ(script.messages(), std::vector<std::string>{"ok"});
    }
    EXPECT_EQ(file.getFileName(), folder.file("images/web.rom"));
    EXPECT_TRUE(fs::exists(folder.file("images/web.rom")));
    // The image must land in the folder that was typed and not under its bare name in the program
    // folder.
    EXPECT_FALSE(fs::exists(folder.file("web.rom")));
    const Texts texts = headerShown(row);
    EXPECT_EQ(texts[0], "KWEB");
    EXPECT_EQ(texts[5], "1");
    // Inside the image the file name is stored in Windows-1252, so the accented first letter is
    // the single byte ED and not the two bytes it has on disk.
    EXPECT_NE(folder.readFile("images/web.rom").find("\xedndex.htm"), std::string::npos);
}

TEST_F(WebserverRowTest, AFolderNameWindows1252CannotHoldIsRefusedBeforeAnythingIsWritten)
{
    installCompiler();
    CPanelWebserver* row = makeRow();
    row->getDirText()->ChangeValue("/old/site");
    // Four letters, of which the first and the last do not exist in Windows-1252. The third byte
    // pair, C3 B3, is a letter it does have, F3.
    const wxString polish = toWx(folder.path()) + wxString::FromUTF8("/\xc5\x82\xc3\xb3" "d\xc5\xba");
    // The folder chooser returns only folders that exist.
    std::filesystem::create_directory(std::filesystem::u8path(polish.utf8_str().data()));
    // The message shows a question mark for each letter that cannot be held and keeps the others,
    // so the name reads ?, F3, d, ?.
    const std::string refused = "Source folder of Web pages image: "
                                "I couldn't use this name, it has characters outside Windows-1252: \n" +
                                folder.path() + "/?\xf3" "d?";
    {
        DialogScript script;
        script.any([&](wxDialog* dialog) {
            DirAccess::choose(dynamic_cast<wxDirDialog*>(dialog), polish);
            return static_cast<int>(wxID_OK);
        });
        // Answers the message box that follows the folder dialog, since the chosen name is refused
        // although the dialog ended with OK.
        script.press(wxID_OK);
        click(row, CPanelWebserver::ID_DIR);
        EXPECT_EQ(script.messages(), std::vector<std::string>{refused});
    }
    // The refused choice leaves the earlier folder text in place.
    EXPECT_EQ(toStd(row->getDirText()->GetValue()), "/old/site");

    // Typed into the folder text: the compile stops before its save dialog.
    row->getDirText()->ChangeValue(polish);
    DialogScript script;
    script.press(wxID_OK);
    click(row, CPanelWebserver::ID_COMPILE);
    // One box in all: the error came and the save dialog did not.
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].message, refused);
    EXPECT_EQ(script.seen()[0].title, "Error");
    EXPECT_EQ(file.getFileName(), "");
    // The library writes this log when it runs, even for a failed compile, so its absence shows
    // that it was not called.
    EXPECT_FALSE(fs::exists(folder.file("log.txt")));
}

TEST_F(WebserverRowTest, ALibraryWithoutTheCompileExportIsRefused)
{
    // The C library stands in for a foreign library under the compiler's
    // name. It stays loaded in this process under that name, so no other
    // test uses this program folder.
    Dl_info info{};
    // dladdr finds the loaded file that holds the function and returns zero if there is none. The
    // check must stop the test then, as the link below needs the path.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&std::strlen), &info), 0);
    fs::create_symlink(info.dli_fname, folder.file(CPanelWebserver::LibraryName));
    CPanelWebserver* row = makeRow();
    // A real folder is given, so the missing export is what stops the compile.
    row->getDirText()->ChangeValue(toWx(folder.path()));

    DialogScript script;
    script.press(wxID_OK);
    click(row, CPanelWebserver::ID_COMPILE);
    // The number tells this case apart from a library that cannot be found, which reports plain
    // "DLL Error".
    EXPECT_EQ(script.messages(), std::vector<std::string>{"DLL Error #2"});
    EXPECT_EQ(file.getFileName(), "");
    EXPECT_FALSE(file.isSelected());
}

#ifdef KESTRIN_HAVE_PANELSIM

// The sample model's web-server page against the simulated panel.
class WebserverRowSendTest : public ConnectedFrameTest {
protected:
    void SetUp() override
    {
        // The base setup comes first, because the next statement already uses gestor.
        ConnectedFrameTest::SetUp();
        // The panel's erase time passes at once.
        gestor->clock = &erases;
    }
    // gestor holds a pointer to this clock, so the clock must stay alive as long as gestor uses
    // it.
    VirtualClock erases;
};

// The installer's compiler writes the image again under the same name: the
// row shows the image as it is when it is chosen again or sent, and the
// panel gets the image as it is at the Send.
TEST_F(WebserverRowSendTest, TheRowAndThePanelFollowTheImageReplacedUnderItsName)
{
    // Builds 164 bytes: the 64 of imageBytes and 100 fill characters. The number of files tells
    // the versions apart in the row, with a FAT size of 64 per file, and the fill character tells
    // them apart in the panel's flash.
    const auto image = [](uint32_t files, char fill) {
        return imageBytes("KWEB", 1, 0, "0112", "0930", 64 * files, files, 100, 1) + std::string(100, fill);
    };
    folder->writeFile("site.rom", image(2, 'a'));
    select("Web server");
    CPanelFlashGrup* page = frame->getPanelEdit()->getFlashGrupPanel();
    ASSERT_NE(page, nullptr);
    // A fatal check, since the first row is taken by index right after it.
    ASSERT_EQ(page->getWebserverRows().size(), 1u);
    CPanelWebserver* row = page->getWebserverRows()[0];
    {
        DialogScript script;
        script.pickFile(folder->file("site.rom"));
        click(row, CPanelWebserver::ID_BROWSE);
    }
    EXPECT_EQ(headerShown(row)[5], "2");

    // Same name and same length as before, so neither can reveal the change; the content has to be
    // read again.
    folder->writeFile("site.rom", image(3, 'b'));
    {
        DialogScript script;
        script.pickFile(folder->file("site.rom"));
        click(row, CPanelWebserver::ID_BROWSE);
    }
    // Three files at 64 bytes each.
    EXPECT_EQ(headerShown(row)[4], "192");
    EXPECT_EQ(headerShown(row)[5], "3") << "chosen again, the row shows the image it had read before";

    // Kept in a variable, because the bytes read back from the panel are compared with it below.
    const std::string sent = image(4, 'c');
    // Written after the last Browse. Nothing tells the row of the change, so the Send itself must
    // read the file again.
    folder->writeFile("site.rom", sent);
    {
        DialogScript dialogs;
        command(ID_TOOL_SEND);
        // Send is expected to run through without a box. If one appears, the last error is printed
        // with the failure.
        EXPECT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
    }
    EXPECT_EQ(headerShown(row)[5], "4") << "sent, the row shows the image it had read before";
    // The payload after the header, then the end mark, in the group's area
    // at 0x10000.
    std::vector<unsigned char> expected(sent.begin() + CFitxer::RomHeaderSize, sent.end());
    // The panel stores 116 payload bytes, which is 164 less the 48 of the header, and this end
    // mark makes 117.
    expected.push_back(0xFF);
    // The vectors are compared inside EXPECT_TRUE, so a failure prints the message and not two
    // long lists of bytes.
    EXPECT_TRUE(panel.readFlash(0x10000, static_cast<int>(expected.size())) == expected)
        << "the panel got the image read before";
    // The 117 bytes must cost exactly one page erase.
    EXPECT_EQ(panel.receivedCommands(CommandCode::EraseFlashPage).size(), 1u);
}

#endif

} // namespace
