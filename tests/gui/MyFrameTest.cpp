// The main window: start-up state, the Installation menu's recent items, the
// enable rules, the title, the Log and KeyPad tools, tree selection, and what
// the window puts off while an operation runs.

#include "tests/gui/FrameFixture.h"
#include "tests/gui/PerturbedHeap.h"
#include "tests/platform/DeclaredPictures.h"

#include "app/MyFrame.h"
#include "panels/toolkit/Text1252.h"
#include "controller/CGestor.h"
#include "model/CEstat.h"
#include "panels/monitoring/CPanelEstat.h"
#include "panels/programming/CPanelCodi.h"
#include "panels/programming/CPanelDades.h"
#include "panels/programming/CPanelEdit.h"
#include "panels/programming/CPanelKeyPad.h"
#include "panels/programming/CPanelLlegenda.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/quantize.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include "tests/platform/Fifo.h"
#include "tests/platform/HugeFile.h"
#include "tests/platform/InstallersRights.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace {

// Drives the main window as an installer would, through its menu and tool commands, its tree and
// the files of its program folder, and checks what it shows, enables, logs and writes. A window
// test prepares config.xml first when it needs special settings, then calls start(), which creates
// the frame the checks look at. The tests share the fixture's folder, frame and gestor, and set
// gestor->busy by hand to play a running operation. Box answers are queued in a DialogScript
// before the action that opens the box. Work the window puts off, such as its own destruction,
// happens only in flushEvents().
const wxWindowID* const AllTools[] = {
    &ID_TOOL_NEW, &ID_TOOL_OPEN, &ID_TOOL_SAVE, &ID_TOOL_SAVE_AS, &ID_TOOL_ADD_COMPONENT,
    &ID_TOOL_REMOVE_COMPONENT, &ID_TOOL_CLOSE, &ID_TOOL_CONFIGURE, &ID_TOOL_CONNECT, &ID_TOOL_DISCONNECT,
    &ID_TOOL_RECEIVE, &ID_TOOL_SEND, &ID_TOOL_APPLY, &ID_TOOL_VERIFY, &ID_TOOL_RESET_VALUES,
    &ID_TOOL_DEEP_FACTORY_RESET, &ID_TOOL_EEP_TO_FLASH, &ID_TOOL_FLASH_TO_EEP, &ID_TOOL_KEYPAD, &ID_TOOL_LOG,
    &ID_TOOL_QUIT,
};

// The 14 fixed commands of the menu bar. The recent items are left out because they come and go
// with the settings, so a test that needs one asks menuEnabled() for its id. As with the tools,
// addresses are held rather than values, so the ids are read when a test runs and need not have
// been drawn when this array is set up.
const wxWindowID* const AllMenuItems[] = {
    &ID_MENU_NEW, &ID_MENU_OPEN, &ID_MENU_SAVE, &ID_MENU_SAVE_AS, &ID_MENU_EXPORT, &ID_MENU_CLOSE,
    &ID_MENU_ADD_COMPONENT, &ID_MENU_REMOVE_COMPONENT, &ID_MENU_QUIT, &ID_MENU_CONFIGURE, &ID_MENU_CONNECT,
    &ID_MENU_RECEIVE, &ID_MENU_SEND, &ID_MENU_ABOUT,
};

// Adds whole-state questions to the frame fixture. Returning the full set of enabled ids lets one
// comparison catch a command that is wrongly enabled as well as one that is wrongly disabled. An
// id missing from the two arrays above is not looked at, so a new command has to be added there to
// be covered.
class MainWindowTest : public FrameTest {
protected:
    // The ids among these that are enabled, asked with the given test.
    template <size_t N, typename Enabled>
    std::set<wxWindowID> enabled(const wxWindowID* const (&ids)[N], Enabled isEnabled) const
    {
        // A set orders the ids by value, so a test can write its expected ids in a different order
        // from the toolbar or the arrays.
        std::set<wxWindowID> result;
        for (const wxWindowID* id : ids) {
            // The test is a pointer to a member function, called on this fixture, which lets tools
            // and menu items share the one loop.
            if ((this->*isEnabled)(*id)) {
                result.insert(*id);
            }
        }
        return result;
    }
    // The settings name this file of the program folder as the window icon.
    void nameIconInSettings(const std::string& file)
    {
        // Call this before start(), because the settings are read while the window is created. The
        // edit relies on the empty element being in the file: if it is missing, find() gives npos
        // and replace() throws, so a second call on the same config.xml ends the test instead of
        // silently naming no icon.
        std::string config = folder->readFile("config.xml");
        const std::string empty = "<icono></icono>";
        config.replace(config.find(empty), empty.size(), "<icono>" + file + "</icono>");
        folder->writeFile("config.xml", config);
    }
    std::set<wxWindowID> enabledTools() const { return enabled(AllTools, &MainWindowTest::toolEnabled); }
    std::set<wxWindowID> enabledMenuItems() const { return enabled(AllMenuItems, &MainWindowTest::menuEnabled); }
    std::vector<std::string> installationMenuTexts() const
    {
        // Menu 0 is the Installation menu. GetItemLabel() keeps the mnemonic marks and the
        // shortcut, as in "&Quit\tAlt+F4", so a changed shortcut shows up in the comparison too.
        // Separators become "-", which makes their places part of the result.
        std::vector<std::string> texts;
        for (wxMenuItem* item : frame->GetMenuBar()->GetMenu(0)->GetMenuItems()) {
            texts.push_back(item->IsSeparator() ? "-" : toStd(item->GetItemLabel()));
        }
        return texts;
    }
};

// The baseline the other tests depart from: a fresh window with no installation and no connection.
// The comparisons use full sets, so a command that needs either of them and is enabled too early
// fails here.
TEST_F(MainWindowTest, StartsWithNothingOpenAndOnlyTheFileCommandsEnabled)
{
    start();
    EXPECT_EQ(title(), "QV Kestrin");
    EXPECT_EQ(enabledTools(), (std::set<wxWindowID>{ID_TOOL_NEW, ID_TOOL_OPEN, ID_TOOL_LOG, ID_TOOL_QUIT}));
    EXPECT_EQ(enabledMenuItems(), (std::set<wxWindowID>{ID_MENU_NEW, ID_MENU_OPEN, ID_MENU_QUIT, ID_MENU_ABOUT}));
    EXPECT_FALSE(frame->isConnected());
    EXPECT_FALSE(frame->isInstallationOpen());
    EXPECT_FALSE(frame->getKeyPad()->IsShown());
    EXPECT_FALSE(frame->getLogPane()->IsShown());
    EXPECT_FALSE(frame->getOuterSplitter()->IsSplit());
    EXPECT_FALSE(frame->getLegend()->IsShown());
    EXPECT_FALSE(frame->getLinkTimer()->IsRunning());
    EXPECT_FALSE(frame->getPollTimer()->IsRunning());
    EXPECT_EQ(frame->getTree()->GetCount(), 0u);
    EXPECT_EQ(frame->getPanelEdit()->GetChildren().size(), 0u);
    EXPECT_FALSE(frame->GetToolBar()->GetToolState(ID_TOOL_KEYPAD));
    EXPECT_FALSE(frame->GetToolBar()->GetToolState(ID_TOOL_LOG));
    EXPECT_TRUE(frame->IsMaximized());
    // The 21 tools listed in AllTools plus two separators.
    EXPECT_EQ(frame->GetToolBar()->GetToolsCount(), 23u);
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 1);
    EXPECT_EQ(frame->GetMenuBar()->GetMenuCount(), 3u);
    // The two separators in a row before Quit enclose the place of the recent items, which is
    // empty with the shipped settings. The first recent item therefore lands at position 10,
    // between them.
    EXPECT_EQ(installationMenuTexts(),
              (std::vector<std::string>{"&New...", "&Open...", "&Save", "S&ave as...", "&Export programing...",
                                        "&Close", "-", "A&dd Component...", "&Remove Component...", "-", "-",
                                        "&Quit\tAlt+F4"}));
    // The first log line names the program folder.
    EXPECT_NE(logText().find("] " + folder->path() + "\n"), std::string::npos) << logText();
    // Log lines open with a bracketed part, and a bracket at position 0 shows that nothing was
    // logged ahead of the first such line. The check above looks for "] ", the path and a line end
    // together, so the entry's text must be exactly the path and not just contain it.
    EXPECT_EQ(logText().find("["), 0u);
}

// Every tool and menu item with its id, text and help, in the order the
// window shows them; the status bar shows these helps, and installers find
// the commands by these texts.
TEST_F(MainWindowTest, ToolbarAndMenusCarryTheirTextsInOrder)
{
    start();
    struct Tool {
        const wxWindowID* id;   // null for a separator
        const char* label;
        const char* longHelp;
        wxItemKind kind;   // unused for a separator
    };
    // The row number is the tool's position on the bar, so moving a tool means moving its row. The
    // separators have rows of their own, as they take up positions too.
    const Tool tools[] = {
        {&ID_TOOL_NEW, "New installation", "Creates a new installation", wxITEM_NORMAL},
        {&ID_TOOL_OPEN, "Open installation", "Open an existent installation", wxITEM_NORMAL},
        {&ID_TOOL_SAVE, "Save installation", "Save the installation", wxITEM_NORMAL},
        {&ID_TOOL_SAVE_AS, "Save installation as", "Save the installation with a different name", wxITEM_NORMAL},
        {&ID_TOOL_ADD_COMPONENT, "A&dd Component...", "Adds a bus component to the current installation",
         wxITEM_NORMAL},
        {&ID_TOOL_REMOVE_COMPONENT, "&Remove Component...", "Removes a bus component from the current installation",
         wxITEM_NORMAL},
        {&ID_TOOL_CLOSE, "&Close", "Close the installation", wxITEM_NORMAL},
        {nullptr, "", "", wxITEM_NORMAL},
        {&ID_TOOL_CONFIGURE, "&Configure...", "Configures the connections", wxITEM_NORMAL},
        {&ID_TOOL_CONNECT, "Connect", "Connect", wxITEM_NORMAL},
        {&ID_TOOL_DISCONNECT, "Disconnect", "Disconnect", wxITEM_NORMAL},
        {&ID_TOOL_RECEIVE, "Receive", "Receive data from central panel", wxITEM_NORMAL},
        {&ID_TOOL_SEND, "Send", "Send data to the central panel", wxITEM_NORMAL},
        {&ID_TOOL_APPLY, "Apply", "Apply Programming", wxITEM_NORMAL},
        {&ID_TOOL_VERIFY, "Verify", "Verifies configuration receiving it and comparing with local values",
         wxITEM_NORMAL},
        {&ID_TOOL_RESET_VALUES, "Reset values (soft)", "Restore codes with default values (soft)", wxITEM_NORMAL},
        {&ID_TOOL_DEEP_FACTORY_RESET, "Deep Factory programming (hard)",
         "Reset programming with factory defaults (hard)", wxITEM_NORMAL},
        {&ID_TOOL_EEP_TO_FLASH, "Eep values to Flash", "Eep values to Flash", wxITEM_NORMAL},
        {&ID_TOOL_FLASH_TO_EEP, "Recover Flash values to Eeprom", "Flash values to Eep", wxITEM_NORMAL},
        {&ID_TOOL_KEYPAD, "KeyPad", "Shows KeyPad for a quick programming", wxITEM_CHECK},
        {nullptr, "", "", wxITEM_NORMAL},
        {&ID_TOOL_LOG, "Log", "Show a log of some program actions and comunications.", wxITEM_CHECK},
        {&ID_TOOL_QUIT, "Quit", "Quit the application", wxITEM_NORMAL},
    };
    wxToolBar* toolBar = frame->GetToolBar();
    // Must stop the test on a mismatch: the loop below takes a tool at each row's position and
    // uses it without a null check.
    ASSERT_EQ(toolBar->GetToolsCount(), std::size(tools));
    EXPECT_EQ(toolBar->GetToolBitmapSize(), wxSize(32, 32));
    for (size_t i = 0; i < std::size(tools); ++i) {
        SCOPED_TRACE(tools[i].label);
        const wxToolBarToolBase* tool = toolBar->GetToolByPos(static_cast<int>(i));
        if (tools[i].id == nullptr) {
            EXPECT_TRUE(tool->IsSeparator());
            continue;
        }
        EXPECT_EQ(tool->GetKind(), tools[i].kind);
        EXPECT_EQ(tool->GetId(), *tools[i].id);
        EXPECT_EQ(toStd(tool->GetLabel()), tools[i].label);
        // The short help, shown as the tooltip, is expected to equal the label, so the table has
        // no column for it.
        EXPECT_EQ(toStd(tool->GetShortHelp()), tools[i].label);
        EXPECT_EQ(toStd(tool->GetLongHelp()), tools[i].longHelp);
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk());
    }

    struct Item {
        int menu;
        const wxWindowID* id;   // null for a separator
        const char* text;
        const char* help;
    };
    const Item items[] = {
        {0, &ID_MENU_NEW, "&New...", "Creates a new installation"},
        {0, &ID_MENU_OPEN, "&Open...", "Open an existent installation"},
        {0, &ID_MENU_SAVE, "&Save", "Save the installation"},
        {0, &ID_MENU_SAVE_AS, "S&ave as...", "Save the installation with a different name"},
        {0, &ID_MENU_EXPORT, "&Export programing...", "Exports programing codes to a printable text file."},
        {0, &ID_MENU_CLOSE, "&Close", "Close the installation"},
        {0, nullptr, "", ""},
        {0, &ID_MENU_ADD_COMPONENT, "A&dd Component...", "Adds a bus component to the current installation"},
        {0, &ID_MENU_REMOVE_COMPONENT, "&Remove Component...",
         "Removes a bus component from the current installation"},
        {0, nullptr, "", ""},
        {0, nullptr, "", ""},
        {0, &ID_MENU_QUIT, "&Quit\tAlt+F4", "Quit the application"},
        {1, &ID_MENU_CONFIGURE, "&Configure...", "Configures the connections"},
        {1, &ID_MENU_CONNECT, "Connect", "Connect"},
        {1, &ID_MENU_RECEIVE, "Receive\tF3", "Receive data from central panel"},
        {1, &ID_MENU_SEND, "Send\tF4", "Send data to the central panel"},
        {2, &ID_MENU_ABOUT, "&About\tF1", "Show information about this application"},
    };
    wxMenuBar* menuBar = frame->GetMenuBar();
    ASSERT_EQ(menuBar->GetMenuCount(), 3u);
    EXPECT_EQ(toStd(menuBar->GetMenuLabel(0)), "&Installation");
    EXPECT_EQ(toStd(menuBar->GetMenuLabel(1)), "&Connections");
    EXPECT_EQ(toStd(menuBar->GetMenuLabel(2)), "&Help");
    // Separators count as menu items: the Installation menu's 12 are nine commands and three
    // separators.
    size_t counts[3] = {12, 4, 1};
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(menuBar->GetMenu(m)->GetMenuItemCount(), counts[m]);
    }
    // One running position per menu, so that the rows of a menu are matched in order however the
    // table mixes the menus. "&Configure..." is the 13th row, for example, but is looked up at
    // position 0 of menu 1, because only rows of that menu advance its counter.
    int position[3] = {0, 0, 0};
    for (const Item& expected : items) {
        SCOPED_TRACE(expected.text);
        const wxMenuItem* item = menuBar->GetMenu(expected.menu)->FindItemByPosition(position[expected.menu]++);
        // Stops the test here, since the checks that follow use the item.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetKind(), expected.id == nullptr ? wxITEM_SEPARATOR : wxITEM_NORMAL);
        if (expected.id == nullptr) {
            continue;
        }
        EXPECT_EQ(item->GetId(), *expected.id);
        EXPECT_EQ(toStd(item->GetItemLabel()), expected.text);
        EXPECT_EQ(toStd(item->GetHelp()), expected.help);
    }
}

// The ids are drawn one after the other in the order of the command table.
TEST(CommandIds, DrawnInTheOrderOfTheCommandTable)
{
    // This needs no window, only the ids. A new id drawn between two of these leaves a gap and
    // fails at the next one, so it has to be entered here at the same place and the count raised.
    // The four recent ids are neighbours at the end.
    const wxWindowID* const ids[] = {
        &ID_MENU_QUIT, &ID_MENU_ABOUT, &ID_MENU_NEW, &ID_MENU_OPEN, &ID_MENU_SAVE, &ID_MENU_SAVE_AS,
        &ID_MENU_EXPORT, &ID_MENU_CLOSE, &ID_MENU_ADD_COMPONENT, &ID_MENU_REMOVE_COMPONENT, &ID_MENU_CONFIGURE,
        &ID_MENU_CONNECT, &ID_MENU_RECEIVE, &ID_MENU_SEND, &ID_POPUP_RENAME_COMPONENT, &ID_TREE, &ID_TIMER_LINK,
        &ID_TIMER_POLL, &ID_TOOL_RECEIVE, &ID_TOOL_SEND, &ID_TOOL_APPLY, &ID_TOOL_CONNECT, &ID_TOOL_DISCONNECT,
        &ID_TOOL_NEW, &ID_TOOL_OPEN, &ID_TOOL_SAVE, &ID_TOOL_SAVE_AS, &ID_TOOL_ADD_COMPONENT,
        &ID_TOOL_REMOVE_COMPONENT, &ID_TOOL_CONFIGURE, &ID_TOOL_CLOSE, &ID_TOOL_QUIT, &ID_TOOL_VERIFY,
        &ID_TOOL_KEYPAD, &ID_TOOL_LOG, &ID_TOOL_RESET_VALUES, &ID_TOOL_DEEP_FACTORY_RESET, &ID_TOOL_EEP_TO_FLASH,
        &ID_TOOL_FLASH_TO_EEP, &ID_RECENT_1, &ID_RECENT_2, &ID_RECENT_3, &ID_RECENT_4,
    };
    ASSERT_EQ(std::size(ids), 43u);
    for (size_t i = 1; i < std::size(ids); ++i) {
        // Each id is compared with its predecessor and not with a fixed number, so the first id
        // may have whatever value it was given.
        EXPECT_EQ(*ids[i], *ids[i - 1] + 1) << "id " << i;
    }
}

// A settings file that cannot be used is named at start-up with what was
// done and why, and the program starts from the settings it ships: those are
// the ones written at the end, not empty connection settings. Of a folder or
// a FIFO, which the end cannot write over, the message says that the
// session's settings will not be kept.
TEST_F(MainWindowTest, ASettingsFileThatCannotBeUsedGivesWayToTheShippedSettings)
{
    // Read before the loop replaces the file: these bytes are the contents of the Unreadable case
    // and what the save must reproduce at the end of each pass.
    const std::string shipped = folder->readFile("config.xml");
    // Cut off with <config> and <ini> still open, so it is not well-formed XML. The same text must
    // later be found unchanged in config.xml.bad.
    const std::string typo = "<config>\n\t<oem>\n\t\t<nom-programa>Mine</nom-programa>\n\t</oem>\n\t<ini>\n";
    const std::string unread = "I couldn't open file for read: \nconfig.xml";
    const std::string notKept =
        "; the defaults are used, and the recent installations and the connection settings of this session will "
        "not be kept";
    enum Kind { Nothing, Typo, FifoFile, DanglingLink, Unreadable, Folder };
    struct Case {
        Kind kind;
        std::string message;
        // Whether config.xml.bad must exist after the start. It is false when there was no file to
        // keep, and for the FIFO and the folder, which are not moved aside.
        bool keptAside;
    } cases[] = {
        {Nothing, unread + "; the defaults are used", false},
        {Typo, "config.xml: Incorrect XML format; kept as config.xml.bad, the defaults are used", true},
        // A start-up that waited on it would never come back.
        {FifoFile, unread + "\nIt is a FIFO (named pipe), not a file" + notKept, false},
        {DanglingLink,
         unread + "\nIt is a link to site/settings.xml, which does not exist; kept as config.xml.bad, the defaults "
                  "are used",
         true},
        {Unreadable, unread + "\nIt cannot be read: Permission denied; kept as config.xml.bad, the defaults are used",
         true},
        {Folder, unread + "\nIt is a folder, not a file" + notKept, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The first pass has no window yet. Later passes must be rid of the old one before the
        // next start(): Destroy() on a top-level window only schedules the deletion, and
        // flushEvents() carries it out.
        if (frame != nullptr) {
            frame->Destroy();
            frame = nullptr;
            flushEvents();
        }
        // Clears what the previous pass left, so that a config.xml.bad found later comes from this
        // pass. remove() accepts a missing file and takes away a link itself, not its target.
        std::filesystem::remove(folder->file("config.xml"));
        std::filesystem::remove(folder->file("config.xml.bad"));
        // Declared outside the switch so that the FIFO outlives the case that makes it. It has to
        // be there during start() and is asked afterwards whether anything waited on it.
        std::unique_ptr<Fifo> fifo;
        switch (c.kind) {
        case Nothing: break;
        case Typo: folder->writeFile("config.xml", typo); break;
        case FifoFile: fifo = std::make_unique<Fifo>(folder->file("config.xml")); break;
        // A relative target is resolved from the folder that holds the link, here the program
        // folder, where site/settings.xml does not exist.
        case DanglingLink: std::filesystem::create_symlink("site/settings.xml", folder->file("config.xml")); break;
        case Unreadable:
            folder->writeFile("config.xml", shipped);
            // The contents are valid; only the right to read them is missing. That way the message
            // has to come from the refused read and not from the XML.
            std::filesystem::permissions(folder->file("config.xml"), std::filesystem::perms::owner_write);
            break;
        case Folder: std::filesystem::create_directory(folder->file("config.xml")); break;
        }
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        {
            // The program runs with the installer's own rights, which a
            // file's permissions bind.
            InstallersRights rights(c.kind == Unreadable ? folder->path() : std::string());
            start();
        }
        // Exactly one box: the fault is reported once, and falling back to the defaults raises no
        // second message.
        ASSERT_EQ(dialogs.seen().size(), 1u) << c.message;
        EXPECT_EQ(dialogs.seen()[0].title, "Error");
        EXPECT_EQ(dialogs.seen()[0].message, c.message);
        EXPECT_EQ(title(), "QV Kestrin") << c.message;
        EXPECT_TRUE(toolEnabled(ID_TOOL_NEW));
        if (fifo) {
            EXPECT_FALSE(fifo->waitedOn());
        }
        fifo.reset();
        // exists() follows links, so it is false for the dangling link even after that link has
        // been kept as config.xml.bad. is_symlink() looks at the link itself and covers this case.
        EXPECT_EQ(std::filesystem::is_symlink(folder->file("config.xml.bad")) ||
                      std::filesystem::exists(folder->file("config.xml.bad")),
                  c.keptAside)
            << c.message;
        if (c.kind == Typo) {
            EXPECT_EQ(folder->readFile("config.xml.bad"), typo);
        }

        // What the close writes.
        std::filesystem::remove(folder->file("config.xml"));
        EXPECT_TRUE(gestor->saveConfig()) << gestor->getLastError();
        // Nothing was changed in the session, so the saved file must match the shipped one byte
        // for byte. Empty connection settings, or values picked up from the broken file, would
        // show here.
        EXPECT_EQ(folder->readFile("config.xml"), shipped) << c.message;
    }
}

// The name in the settings is used just as it stands for the first title. updateTitle() then
// composes the title from its parts and ends it with the fixed program name.
TEST_F(MainWindowTest, ProgramNameFromTheSettingsTitlesTheWindowUntilTheFirstRecomposition)
{
    std::string config = folder->readFile("config.xml");
    const std::string empty = "<nom-programa></nom-programa>";
    config.replace(config.find(empty), empty.size(), "<nom-programa>Shop Tool</nom-programa>");
    folder->writeFile("config.xml", config);
    start();
    EXPECT_EQ(title(), "Shop Tool");
    frame->updateTitle();
    // With nothing open, the name before the first dash and the one after it are both empty, which
    // leaves two dashes in a row. Compare "KX100 2 - New Installation - Connection closed - QV
    // Kestrin" once an installation is there.
    EXPECT_EQ(title(), " - " " - Connection closed - QV Kestrin");
}

TEST_F(MainWindowTest, WindowIconComesFromTheSettingsOrTheLock)
{
    // The settings as shipped name no icon, and the window must have a valid one all the same.
    start();
    EXPECT_TRUE(frame->GetIcon().IsOk());
    // The settings are read at start-up, so a changed icon needs a new window. The pointer is
    // cleared at once because the old frame is gone after flushEvents().
    frame->Destroy();
    frame = nullptr;
    flushEvents();

    // A GIF named in the settings, its black pixels transparent.
    wxImage picture(20, 20);
    picture.SetRGB(wxRect(0, 0, 20, 20), 200, 30, 30);
    picture.SetRGB(wxRect(0, 0, 4, 4), 0, 0, 0);
    wxImage indexed;
    // GIF stores palette indexes, so the RGB picture is reduced to at most 16 colours before it
    // can be saved in that format.
    ASSERT_TRUE(wxQuantize::Quantize(picture, indexed, 16));
    ASSERT_TRUE(indexed.SaveFile(toWx(folder->file("brand.gif")), wxBITMAP_TYPE_GIF));
    nameIconInSettings("brand.gif");
    start();
    ASSERT_EQ(frame->GetIcons().GetIconCount(), 1u);
    // The picture's own width of 20 shows that the icon was made from the named file.
    EXPECT_EQ(frame->GetIcons().GetIconByIndex(0).GetWidth(), 20);
}

// A GIF icon with a transparent colour of its own: its transparent pixels
// stay transparent in the window's icon, and its black ones become so too;
// its other colours show. The transparent pixels showed magenta.
TEST_F(MainWindowTest, AGifIconKeepsItsTransparencyBesidesBlack)
{
    using namespace declared;
    // Black, white, red (named transparent), blue: 16 x 16, each a quarter.
    std::vector<uint8_t> pixels;
    // The index is (y / 8) * 2 + x / 8, one value per 8 x 8 quarter. Pixel (3, 3) gives 0, black;
    // (12, 3) gives 1, white; (3, 12) gives 2, the transparent colour; (12, 12) gives 3, blue. The
    // checks below read these same four pixels.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            pixels.push_back(static_cast<uint8_t>((y / 8) * 2 + x / 8));
    }
    // The length is given because the colours contain zero bytes, the very first among them;
    // without it the string would end there. Four colours of three bytes make 12.
    const std::string colours("\x00\x00\x00\xFF\xFF\xFF\xC0\x20\x20\x20\x20\xC0", 12);
    folder->writeFile("brand.gif", gifFile(16, 16, colours, gifControl(2) + gifImage(0, 0, 16, 16, lzwData(pixels, 2))));
    nameIconInSettings("brand.gif");
    start();
    ASSERT_EQ(frame->GetIcons().GetIconCount(), 1u);
    wxBitmap bitmap;
    // An icon's pixels cannot be read directly, so it goes through a bitmap to an image, where
    // transparency can be asked for each pixel.
    bitmap.CopyFromIcon(frame->GetIcons().GetIconByIndex(0));
    const wxImage icon = bitmap.ConvertToImage();
    ASSERT_EQ(icon.GetSize(), wxSize(16, 16));
    EXPECT_TRUE(icon.IsTransparent(3, 3)) << "black";
    EXPECT_FALSE(icon.IsTransparent(12, 3)) << "white";
    EXPECT_TRUE(icon.IsTransparent(3, 12)) << "the file's transparent colour";
    EXPECT_FALSE(icon.IsTransparent(12, 12)) << "blue";
    // Being opaque is not enough: the blue must also come through with its own value, not as some
    // substitute colour.
    EXPECT_EQ(wxColour(icon.GetRed(12, 12), icon.GetGreen(12, 12), icon.GetBlue(12, 12)), wxColour(0x20, 0x20, 0xC0));
}

// The settings' icon as found: a GIF of 2000 x 2000 pixels in some 2 KB
// whose codes end long before its last pixel. The toolkit's decoder made an
// icon of memory it never filled, and ended every start once that memory
// held other data. The window starts, without that icon.
TEST_F(MainWindowTest, AnIconWhoseCodesEndEarlyLeavesTheWindowWithoutIt)
{
    folder->writeFile("brand.gif", declared::shortCodesGif());
    nameIconInSettings("brand.gif");
    // Declared before start() and kept to the end of the test, so that it is in force while the
    // icon is loaded.
    PerturbedHeap perturbed;
    start();
    // No icon at all is expected, not a partly filled one, and the window must still be shown.
    EXPECT_EQ(frame->GetIcons().GetIconCount(), 0u);
    EXPECT_TRUE(frame->IsShown());
}

TEST_F(MainWindowTest, RecentItemsStopAtTheFirstEmptyEntryAndAreReplacedOnRebuild)
{
    start();
    // The list puts the newest first: b is added before a, so a becomes item 1 and b item 2.
    gestor->config.addLastInstallation("/sites/b.qvi");
    gestor->config.addLastInstallation("/sites/a.qvi");
    wxMenu* menu = frame->GetMenuBar()->GetMenu(0);
    frame->buildInstallationMenu(menu);
    std::vector<std::string> texts = installationMenuTexts();
    // The 12 items of the bare menu plus two recent ones. They stand at positions 10 and 11, which
    // moves the closing separator to 12 and Quit to 13.
    ASSERT_EQ(texts.size(), 14u);
    EXPECT_EQ(texts[10], "&1. /sites/a.qvi");
    EXPECT_EQ(texts[11], "&2. /sites/b.qvi");
    EXPECT_EQ(texts[12], "-");
    EXPECT_EQ(menu->FindItemByPosition(10)->GetId(), ID_RECENT_1);
    EXPECT_EQ(menu->FindItemByPosition(11)->GetId(), ID_RECENT_2);
    EXPECT_TRUE(menuEnabled(ID_RECENT_1));

    // An ampersand in a file name would be taken for a mnemonic mark, so the menu text has to
    // double it. GetItemLabelText() undoes this and gives the name as the installer knows it.
    gestor->config.addLastInstallation("/sites/c&d.qvi");
    frame->buildInstallationMenu(menu);
    texts = installationMenuTexts();
    // 12 + 3, not 12 + 2 + 3: a rebuild on the same menu takes out the earlier recent items before
    // it adds the new ones. The older entries move down, b from 2 to 3.
    ASSERT_EQ(texts.size(), 15u);
    EXPECT_EQ(texts[10], "&1. /sites/c&&d.qvi");
    EXPECT_EQ(toStd(menu->FindItemByPosition(10)->GetItemLabelText()), "1. /sites/c&d.qvi");
    EXPECT_EQ(texts[12], "&3. /sites/b.qvi");
    EXPECT_EQ(texts[14], "&Quit\tAlt+F4");
}

// Sets the two flags directly, without a model, so that only the enable rules are tested. The
// order goes through the four combinations: open, open and connected, connected alone, neither.
TEST_F(MainWindowTest, EnableRulesFollowInstallationAndConnection)
{
    start();
    frame->setInstallationOpen(true);
    // The New and Open tools go grey while an installation is open, but their menu items stay
    // enabled. The two sets differ on purpose and cannot be replaced by one list.
    EXPECT_EQ(enabledTools(),
              (std::set<wxWindowID>{ID_TOOL_SAVE, ID_TOOL_SAVE_AS, ID_TOOL_ADD_COMPONENT, ID_TOOL_REMOVE_COMPONENT,
                                    ID_TOOL_CLOSE, ID_TOOL_CONFIGURE, ID_TOOL_CONNECT, ID_TOOL_RESET_VALUES,
                                    ID_TOOL_KEYPAD, ID_TOOL_LOG, ID_TOOL_QUIT}));
    EXPECT_EQ(enabledMenuItems(),
              (std::set<wxWindowID>{ID_MENU_NEW, ID_MENU_OPEN, ID_MENU_SAVE, ID_MENU_SAVE_AS, ID_MENU_EXPORT,
                                    ID_MENU_CLOSE, ID_MENU_ADD_COMPONENT, ID_MENU_REMOVE_COMPONENT, ID_MENU_QUIT,
                                    ID_MENU_CONFIGURE, ID_MENU_CONNECT, ID_MENU_ABOUT}));

    frame->setConnected(true);
    // Only chosen ids are looked up here instead of the full set. The two flash tools depend on
    // the component as well and have a test of their own.
    const std::set<wxWindowID> connectedTools = enabledTools();
    for (wxWindowID id : {ID_TOOL_RECEIVE, ID_TOOL_SEND, ID_TOOL_APPLY, ID_TOOL_DISCONNECT, ID_TOOL_VERIFY,
                          ID_TOOL_DEEP_FACTORY_RESET}) {
        EXPECT_EQ(connectedTools.count(id), 1u);
    }
    EXPECT_EQ(connectedTools.count(ID_TOOL_CONNECT), 0u);
    EXPECT_FALSE(menuEnabled(ID_MENU_CONNECT));
    EXPECT_TRUE(menuEnabled(ID_MENU_RECEIVE));
    EXPECT_TRUE(menuEnabled(ID_MENU_SEND));
    EXPECT_TRUE(frame->getKeyPad()->getReceiveButton()->IsEnabled());

    // Closing while connected: the installation tools go, the connection ones stay.
    frame->setInstallationOpen(false);
    EXPECT_TRUE(toolEnabled(ID_TOOL_VERIFY));
    EXPECT_TRUE(toolEnabled(ID_TOOL_NEW));
    EXPECT_FALSE(toolEnabled(ID_TOOL_SAVE));

    frame->setConnected(false);
    // Back to exactly the start-up set, so nothing stays enabled from the states passed through on
    // the way.
    EXPECT_EQ(enabledTools(), (std::set<wxWindowID>{ID_TOOL_NEW, ID_TOOL_OPEN, ID_TOOL_LOG, ID_TOOL_QUIT}));
    EXPECT_FALSE(frame->getKeyPad()->getReceiveButton()->IsEnabled());
}

TEST_F(MainWindowTest, FlashToolsFollowTheComponentOfTheConnection)
{
    start();
    newInstallation("KX100", "2");
    // A precondition, not the point of the test: if version 2 of the sample model had no flash
    // groups, the checks below would say nothing about the rule.
    ASSERT_TRUE(gestor->hasFlashGroups());
    frame->setConnected(true);
    EXPECT_TRUE(toolEnabled(ID_TOOL_EEP_TO_FLASH));
    EXPECT_TRUE(toolEnabled(ID_TOOL_FLASH_TO_EEP));
    frame->setConnected(false);
    EXPECT_FALSE(toolEnabled(ID_TOOL_EEP_TO_FLASH));

    // A component without flash groups: the new connection leaves them disabled.
    DialogScript dialogs;
    // The answers are used up in this order: No to the first question, the model, its version 1,
    // then OK to the last box. An added or dropped box in the New command shifts the later
    // answers.
    dialogs.press(wxID_NO).choose("KX100").choose("1").press(wxID_OK);
    command(ID_MENU_NEW);
    ASSERT_FALSE(gestor->hasFlashGroups());
    // The rule must look at the component now open. A result remembered from the first connection
    // would enable the tools here.
    frame->setConnected(true);
    EXPECT_FALSE(toolEnabled(ID_TOOL_EEP_TO_FLASH));
    EXPECT_FALSE(toolEnabled(ID_TOOL_FLASH_TO_EEP));
    frame->setConnected(false);
}

TEST_F(MainWindowTest, TitleNamesLinkTypeAndCoverage)
{
    start();
    newInstallation("KX100", "2");
    EXPECT_EQ(title(), "KX100 2 - New Installation - Connection closed - QV Kestrin");

    struct Case {
        int type;
        std::string part;
    } cases[] = {
        {1, " - Local : "}, {2, " - Modem : "}, {3, " - CSD : "}, {4, " - TCP/IP : "},
        {5, " - GPRS : "},  {6, " - Cra Link : "}, {0, " - "},
    };
    CEstat& state = gestor->installation.getMainComponent().getState();
    // The code is hexadecimal and the title shows it in decimal: 3F is 3 * 16 + 15 = 63, hence
    // "Cover : 63%".
    state.getCoverageCode().setValue("00003F");
    state.setCoverageReceived(true);
    frame->setConnected(true);
    for (const Case& c : cases) {
        gestor->link.setType(c.type);
        // A changed link type does not by itself alter the title, so each case composes it again.
        frame->updateTitle();
        const std::string expected = c.type == 0 ? "KX100 2 - New InstallationConnected - Cover : 63% - QV Kestrin"
                                                 : "KX100 2 - New Installation" + c.part +
                                                       "Connected - Cover : 63% - QV Kestrin";
        EXPECT_EQ(title(), expected) << "type " << c.type;
    }
    // A coverage of zero that was received is still shown as 0%; zero does not mean that the value
    // is missing.
    state.getCoverageCode().setValue("000000");
    gestor->link.setType(4);
    frame->updateTitle();
    EXPECT_EQ(title(), "KX100 2 - New Installation - TCP/IP : Connected - Cover : 0% - QV Kestrin");
    frame->setConnected(false);
    frame->updateTitle();
    // Without a connection both the link type and the coverage leave the title, although the link
    // is still set to type 4 and the coverage is still stored.
    EXPECT_EQ(title(), "KX100 2 - New Installation - Connection closed - QV Kestrin");
}

// Nothing marks a coverage as received here, so the title goes from "Connected" straight to the
// program name, with no empty "Cover" part.
TEST_F(MainWindowTest, TitleWithoutCoverageHasNoCoveragePart)
{
    start();
    newInstallation("KX100", "1");
    gestor->link.setType(1);
    frame->setConnected(true);
    frame->updateTitle();
    EXPECT_EQ(title(), "KX100 1 - New Installation - Local : Connected - QV Kestrin");
    frame->setConnected(false);
}

// The tree's first size places it in the window; the split gives it 150
// pixels beside the page.
TEST_F(MainWindowTest, TreeTakesTheFirst150PixelsBesideThePage)
{
    start();
    // A fixed size, laid out and with its events handled, makes the measured positions independent
    // of how large the desktop showed the window.
    frame->SetSize(1000, 800);
    frame->Layout();
    flushEvents();
    auto* splitter = dynamic_cast<wxSplitterWindow*>(frame->getTree()->GetParent());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_VERTICAL);
    EXPECT_EQ(splitter->GetWindow1(), frame->getTree());
    EXPECT_EQ(splitter->GetSashPosition(), 150);
    // The sash position is exact, but the tree's own width may differ by a few pixels for the sash
    // and borders.
    EXPECT_NEAR(frame->getTree()->GetSize().x, 150, 4);
}

// A desktop that does not maximise the window shows it at its first size,
// and so does every desktop when the window is restored: every tool, and the
// editing page beside the tree, on the screen.
TEST_F(MainWindowTest, FirstSizeShowsTheWholeToolbarAndThePage)
{
    start();
    frame->Layout();
    flushEvents();
    wxToolBar* toolBar = frame->GetToolBar();
    // The best size is the width at which the bar can show its tools in full; a narrower bar would
    // hide some of them.
    EXPECT_GE(toolBar->GetSize().x, toolBar->GetBestSize().x) << "tools cut into the overflow arrow";
    const wxRect screen = wxGetClientDisplayRect();
    EXPECT_TRUE(screen.Contains(frame->GetRect()));
    const wxSize page = frame->getPanelEdit()->GetSize();
    // The limits are relative to the toolbar, as icon and font sizes differ between desktops. With
    // a bar 1000 pixels wide, the page must be at least 3 * 1000 / 4 = 750 wide, and a page of
    // that width at least 750 * 2 / 3 = 500 high.
    EXPECT_GE(page.x, 3 * toolBar->GetBestSize().x / 4);
    EXPECT_GE(page.y, page.x * 2 / 3);
    auto* splitter = dynamic_cast<wxSplitterWindow*>(frame->getTree()->GetParent());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetSashPosition(), 150);
}

TEST_F(MainWindowTest, LogToolSplitsThePaneInHundredPixelsHighEachTime)
{
    start();
    // A virtual screen has no window manager to maximise the window.
    frame->SetSize(1000, 800);
    frame->Layout();
    // The second round is the one that matters: after an unsplit, the pane must come back at 100
    // pixels again and not at some other height.
    for (int round = 0; round < 2; ++round) {
        toggleTool(ID_TOOL_LOG, true);
        flushEvents();
        wxSplitterWindow* splitter = frame->getOuterSplitter();
        EXPECT_TRUE(splitter->IsSplit());
        EXPECT_EQ(splitter->GetSplitMode(), wxSPLIT_HORIZONTAL);
        // In a horizontal split the second window is the lower one, so the log stands below the
        // rest.
        EXPECT_EQ(splitter->GetWindow2(), frame->getLogPane());
        EXPECT_TRUE(frame->getLogPane()->IsShown());
        EXPECT_NEAR(frame->getLogPane()->GetSize().y, 100, 10);

        toggleTool(ID_TOOL_LOG, false);
        EXPECT_FALSE(splitter->IsSplit());
        EXPECT_FALSE(frame->getLogPane()->IsShown());
    }
}

TEST_F(MainWindowTest, KeyPadToolShowsTheBarWhichStaysWhenTheInstallationCloses)
{
    start();
    newInstallation("KX100", "1");
    toggleTool(ID_TOOL_KEYPAD, true);
    EXPECT_TRUE(frame->getKeyPad()->IsShown());
    // Closing the installation disables the tool but leaves it ticked and the bar on show, so tick
    // and bar keep agreeing. Unticking it afterwards must still hide the bar, or it would be stuck
    // there.
    frame->setInstallationOpen(false);
    EXPECT_FALSE(toolEnabled(ID_TOOL_KEYPAD));
    EXPECT_TRUE(frame->GetToolBar()->GetToolState(ID_TOOL_KEYPAD));
    EXPECT_TRUE(frame->getKeyPad()->IsShown());
    EXPECT_FALSE(frame->getKeyPad()->getReceiveButton()->IsEnabled());
    toggleTool(ID_TOOL_KEYPAD, false);
    EXPECT_FALSE(frame->getKeyPad()->IsShown());
}

TEST_F(MainWindowTest, SelectingTreeItemsBuildsTheirPages)
{
    start();
    newInstallation("KX100", "2");
    CPanelEdit* page = frame->getPanelEdit();

    select("System");
    ASSERT_NE(page->getTitle(), nullptr);
    EXPECT_EQ(page->getTitle()->GetLabel(), "System");
    EXPECT_GT(page->getCodiRowCount(), 3);
    EXPECT_EQ(toStd(page->getCodiRow(0)->getLabel()->GetLabel()), " 0001 - Installer code");
    // The system options are a bit mask: eight boxes ticked from the value.
    CPanelCodi* options = page->getCodiRow(2);
    ASSERT_EQ(options->getCheckBoxes().size(), 8u);
    EXPECT_TRUE(options->getCheckBoxes()[0]->GetValue());
    EXPECT_FALSE(options->getCheckBoxes()[1]->GetValue());
    EXPECT_TRUE(options->getCheckBoxes()[2]->GetValue());

    // This item has a title but no code rows, so the rows of the System page must be gone. The
    // installation's own item, selected next, has not even a title.
    select("KX100 panel");
    ASSERT_NE(page->getTitle(), nullptr);
    EXPECT_EQ(page->getTitle()->GetLabel(), "KX100");
    EXPECT_EQ(page->getCodiRowCount(), 0);

    select("New Installation");
    EXPECT_EQ(page->getTitle(), nullptr);
    EXPECT_EQ(page->getCodiRowCount(), 0);
    EXPECT_EQ(title(), "KX100 2 - New Installation - Connection closed - QV Kestrin");
}

TEST_F(MainWindowTest, EveryItemKindTitlesItsPage)
{
    start();
    newInstallation("KX100", "2");
    struct Case {
        std::string item;
        std::string title;
    } cases[] = {
        {"Data", "Data"},         {"State", "State"},   {"General", "General"}, {"Events", "Events"},
        {"Phone book", "Phone book"}, {"Diagnostics", "Diagnostics"}, {"KX100 panel", "KX100"},
    };
    // The item's text and the page's title are kept apart because they can differ: "KX100 panel"
    // opens a page titled "KX100".
    for (const Case& c : cases) {
        if (!findItem(c.item).IsOk()) {
            // A missing item is recorded as a failure and skipped, so the remaining kinds are
            // still tested in the same run.
            ADD_FAILURE() << "the sample model has no item " << c.item;
            continue;
        }
        select(c.item);
        wxStaticText* pageTitle = frame->getPanelEdit()->getTitle();
        ASSERT_NE(pageTitle, nullptr) << c.item;
        EXPECT_EQ(toStd(pageTitle->GetLabel()), c.title);
    }
    // The live pages show the component's state record.
    CPanelEdit* livePage = frame->getPanelEdit();
    CEstat& state = gestor->installation.getMainComponent().getState();
    select("Outputs", "State");
    EXPECT_EQ(toStd(livePage->getTitle()->GetLabel()), "Outputs");
    ASSERT_EQ(livePage->getMesuraRowCount(), state.getOutputCount());
    // Keeps the count comparison above from passing as 0 == 0, and makes sure there is a row 0 to
    // compare next.
    EXPECT_GT(livePage->getMesuraRowCount(), 0);
    EXPECT_EQ(livePage->getMesura(0), state.getOutput(0));
    select("Analog data");
    EXPECT_EQ(toStd(livePage->getTitle()->GetLabel()), "Analogl Measures");
    EXPECT_EQ(livePage->getMesuraRowCount(), state.getAnalogCount());
    select("Wireless");
    // Addresses are compared, not contents: the page must work on the installation's own record,
    // not on a copy that would miss later changes.
    EXPECT_EQ(livePage->getVREstat(), &state);
    EXPECT_EQ(livePage->getMesuraRowCount(), 0);
    select("Events");
    EXPECT_EQ(livePage->getEvents(), &gestor->installation.getMainComponent().getEvents());
    // One edit panel serves the different pages, so each selection has to clear what the previous
    // one set. Here the wireless page's record must be gone once Events is shown; the flash group
    // and the state are checked the same way below.
    EXPECT_EQ(livePage->getVREstat(), nullptr);

    select("General", "State");
    EXPECT_EQ(livePage->getEstat(), &state);
    EXPECT_EQ(livePage->getEstatPanel()->getGestor(), gestor);
    select("Zone attributes");
    ASSERT_NE(livePage->getBitGrup(), nullptr);
    EXPECT_EQ(livePage->getCodiRowCount(), 0);
    select("Phone book");
    EXPECT_EQ(livePage->getFlashGrup(), gestor->installation.getMainComponent().getFlashGroup(0));
    select("Data");
    EXPECT_EQ(livePage->getFlashGrup(), nullptr);
    EXPECT_EQ(livePage->getDades(), &gestor->installation.getDades());
    EXPECT_EQ(livePage->getEstat(), nullptr);

    // A state group's codes are rows like any other, read-only where the model says so.
    select("Diagnostics");
    CPanelEdit* page = frame->getPanelEdit();
    ASSERT_GE(page->getCodiRowCount(), 2);
    EXPECT_FALSE(page->getCodiRow(0)->getTextControl()->IsEditable());
}

TEST_F(MainWindowTest, LeavingTheDataPageRenamesTheInstallation)
{
    start();
    newInstallation("KX100", "2");
    select("Data");
    // ChangeValue() sets the text without sending a change event, so the new name can reach the
    // model only when the page is left.
    frame->getPanelEdit()->getDadesPanel()->getField(CPanelDades::FieldNomInstal)->ChangeValue("Corner shop");
    select("KX100 panel");
    EXPECT_EQ(gestor->installation.getDades().getNomInstal(), "Corner shop");
    // The root item shows the installation's name and must be renamed along with the data.
    EXPECT_EQ(toStd(frame->getTree()->GetItemText(frame->getTree()->GetRootItem())), "Corner shop");
}

TEST_F(MainWindowTest, LeavingAPageCommitsItsRows)
{
    start();
    newInstallation("KX100", "2");
    select("System");
    CPanelEdit* page = frame->getPanelEdit();
    // The code belongs to the installation and not to the page, so this pointer is still good
    // after the page has been replaced. The row's control is not, which is why it is fetched anew
    // at the end.
    CCodi* code = page->getCodi(0);
    page->getCodiRow(0)->getTextControl()->ChangeValue("4321");
    select("Zones");
    EXPECT_EQ(code->getValue(), "4321");
    select("System");
    // Coming back builds the row again from the model, so the value makes the full round: control,
    // code, new control.
    EXPECT_EQ(toStd(page->getCodiRow(0)->getTextControl()->GetValue()), "4321");
}

TEST_F(MainWindowTest, SelectionChangeWhileBusyWaitsUntilTheOperationEnds)
{
    start();
    newInstallation("KX100", "2");
    select("System");
    CPanelEdit* page = frame->getPanelEdit();
    // Kept only to be compared: the same address after the selection change means that the row was
    // not rebuilt while the operation runs.
    wxWindow* systemRow = page->getCodiRow(0);

    gestor->busy = true;
    frame->getTree()->SelectItem(findItem("Zones"));
    flushEvents();
    // The page of the running operation is still there.
    EXPECT_EQ(page->getCodiRow(0), systemRow);
    EXPECT_EQ(page->getTitle()->GetLabel(), "System");

    gestor->busy = false;
    // No second selection is made: the change held back before must be carried out by itself once
    // busy is cleared and events are handled.
    flushEvents();
    EXPECT_EQ(page->getTitle()->GetLabel(), "Zones");
}

// Commands that would replace the work of a running operation wait until it
// has ended, and are then carried out one after the other in the order they
// came, each box or dialog answered Cancel; each only if it still applies
// then (Disconnect, not connected, is let go with a line in the log).
TEST_F(MainWindowTest, CommandsThatWouldReplaceTheWorkOfARunningOperationWaitUntilItEnds)
{
    start();
    newInstallation("KX100", "2");
    const std::string site = folder->file("site.qvi");
    // Saving first gives the recent command a real file to open and leaves nothing unsaved, so
    // that neither it nor the final Close asks about changes.
    ASSERT_TRUE(gestor->saveInstallationAs(site)) << gestor->getLastError();
    gestor->config.addLastInstallation(site);
    gestor->busy = true;
    // No answers are queued yet, because no box may open while busy is set. They are added further
    // down, just before the flag is cleared.
    DialogScript dialogs;
    for (wxWindowID id : {ID_MENU_NEW, ID_MENU_OPEN, ID_RECENT_1, ID_MENU_SAVE, ID_MENU_SAVE_AS, ID_MENU_EXPORT,
                          ID_MENU_ADD_COMPONENT, ID_MENU_REMOVE_COMPONENT, ID_POPUP_RENAME_COMPONENT,
                          ID_MENU_CONFIGURE, ID_MENU_CONNECT, ID_TOOL_DISCONNECT, ID_MENU_CLOSE}) {
        command(id);
    }
    flushEvents();
    EXPECT_TRUE(dialogs.seen().empty());
    EXPECT_TRUE(frame->isInstallationOpen());

    // New, Open, Recent (opened, no box), Save, Save As, Export, Add and
    // Remove component, Rename (no component selected: nothing), Configure,
    // Connect (its settings first), Disconnect (not connected: let go),
    // Close (with nothing to save, no box).
    const std::vector<std::string> expected = {
        "choice: Choose model",
        "file: Choose an Installation",
        "message: Installation saved succesfully",
        "file: Choose a name for your Installation",
        "file: Choose a name for your Installation",
        "choice: Choose model",
        "message: There are no components to remove",
        "choice: Choose connection type",
        "choice: Choose connection type",
        "message: Not enought configured parameters.",
    };
    // One Cancel for each of the ten expected boxes. The 13 commands do not match them one to one:
    // Connect opens two, while Recent, Rename, Disconnect and Close open none.
    for (size_t i = 0; i < expected.size(); ++i)
        dialogs.press(wxID_CANCEL);
    gestor->busy = false;
    flushEvents();
    std::vector<std::string> shown;
    // Choice and file boxes are told apart by their titles, but messages by their text. The
    // command's place in the sequence can then be read from the list.
    for (const SeenDialog& dialog : dialogs.seen())
        shown.push_back(dialog.kind + ": " + (dialog.kind == "message" ? dialog.message : dialog.title));
    EXPECT_EQ(shown, expected);
    EXPECT_NE(logText().find("] Disconnect not carried out: not connected\n"), std::string::npos) << logText();
    EXPECT_FALSE(frame->isInstallationOpen());
}

TEST_F(MainWindowTest, CloseIsRefusedWhileAnOperationRuns)
{
    start();
    gestor->busy = true;
    // Close(false) allows the window to refuse, and false is the sign that it did. The close
    // further down is refused too, but by the installer's No to a question that is asked only when
    // nothing is running.
    EXPECT_FALSE(frame->Close(false));
    flushEvents();
    EXPECT_TRUE(frame->IsShown());
    gestor->busy = false;

    DialogScript dialogs;
    dialogs.press(wxID_NO);
    EXPECT_FALSE(frame->Close(false));
    EXPECT_EQ(dialogs.seen().at(0).message, "Do you want to close Kestrin ?");
}

TEST_F(MainWindowTest, CloseThatCannotBeRefusedWaitsForTheOperationThenHappens)
{
    start();
    gestor->busy = true;
    // With true the close cannot be vetoed. The window therefore has to put it off itself: it
    // stays whole while the operation still uses it, and goes once busy is cleared.
    frame->Close(true);
    flushEvents();
    EXPECT_TRUE(frame->IsShown());
    EXPECT_FALSE(frame->IsBeingDeleted());
    gestor->busy = false;
    const wxWindow* closing = frame;
    // Cleared before the events are handled, since the frame is deleted during that call and the
    // fixture must not be left with a dangling pointer.
    frame = nullptr;
    flushEvents();
    // Gone from the program's windows (compared by address only).
    EXPECT_EQ(wxTopLevelWindows.Find(const_cast<wxWindow*>(closing)), nullptr);
}

TEST_F(MainWindowTest, QuitAnsweredYesWritesTheSettingsAndClosesTheWindow)
{
    start();
    gestor->config.addLastInstallation("/sites/kept.qvi");
    DialogScript dialogs;
    dialogs.press(wxID_YES);
    command(ID_TOOL_QUIT);
    EXPECT_EQ(dialogs.seen().at(0).title, "Close");
    // Read before flushEvents(): the settings are already written while the quit command runs, not
    // only when the window is destroyed.
    EXPECT_NE(folder->readFile("config.xml").find("<ultim>/sites/kept.qvi</ultim>"), std::string::npos);
    flushEvents();
    frame = nullptr;   // destroyed by the close
}

// The session's recent list lives only in the settings file: when that
// cannot be written at the end (a folder in its place), the close says so,
// naming the file, and still closes.
TEST_F(MainWindowTest, QuitSaysSoWhenTheSettingsFileCannotBeWritten)
{
    start();
    gestor->config.addLastInstallation("/sites/kept.qvi");
    // Done after start(), so the settings were read normally and only the write at the end meets
    // the folder.
    std::filesystem::remove(folder->file("config.xml"));
    std::filesystem::create_directory(folder->file("config.xml"));
    DialogScript dialogs;
    // Two answers: Yes to the quit question, then OK to the error. If the order of save and
    // question changed, the first answer would meet the wrong box.
    dialogs.press(wxID_YES).press(wxID_OK);
    command(ID_TOOL_QUIT);
    ASSERT_EQ(dialogs.seen().size(), 2u);
    EXPECT_EQ(dialogs.seen()[1].title, "Error");
    EXPECT_EQ(dialogs.seen()[1].message,
              "I couldn't open file for write: \nconfig.xml\n"
              "The recent installations and the connection settings of this session are not kept.");
    // The failed save must leave what stands at that name alone, not remove it to make room.
    EXPECT_TRUE(std::filesystem::is_directory(folder->file("config.xml")));
    flushEvents();
    frame = nullptr;   // destroyed by the close
}

// A settings file too large to read, in the program folder or at the end of
// a link from it to a file elsewhere: the start says so and keeps it aside,
// and the quit writes a fresh config.xml, never the installer's file.
TEST_F(MainWindowTest, QuitLeavesASettingsFileThatWasNotReadWhole)
{
    const std::string shipped = folder->readFile("config.xml");
    const std::string elsewhere = folder->file("site/settings.xml");
    std::filesystem::create_directory(folder->file("site"));
    // The plain file goes first, then the link. Each pass starts a window of its own and quits it,
    // so the second one begins with no frame.
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "a file");
        std::filesystem::remove(folder->file("config.xml"));
        std::filesystem::remove(folder->file("config.xml.bad"));
        // The file begins with valid settings and is just over the size limit. It must be refused
        // for its size alone, and its beginning can be recognised later.
        ASSERT_TRUE(makeHugeFile(link ? elsewhere : folder->file("config.xml"), JustTooLarge, shipped));
        if (link) {
            std::filesystem::create_symlink(elsewhere, folder->file("config.xml"));
        }
        {
            DialogScript dialogs;
            dialogs.press(wxID_OK);
            start();
            ASSERT_EQ(dialogs.seen().size(), 1u);
            EXPECT_EQ(dialogs.seen()[0].message,
                      "I couldn't open file for read: \nconfig.xml\nThe file is larger than 64 MB: no file of its kind "
                      "is that large; kept as config.xml.bad, the defaults are used");
        }
        gestor->config.addLastInstallation("/sites/new.qvi");
        {
            DialogScript dialogs;
            dialogs.press(wxID_YES);   // the quit question alone: no box of a failed save
            command(ID_TOOL_QUIT);
        }
        flushEvents();
        frame = nullptr;   // destroyed by the close

        // For a link it is the link that gets renamed, and the large file stays where it was; a
        // plain file is itself moved to config.xml.bad.
        const std::string kept = link ? elsewhere : folder->file("config.xml.bad");
        EXPECT_EQ(JustTooLarge, std::filesystem::file_size(kept));
        std::ifstream keptFile(kept, std::ios::binary);
        // Size and beginning are enough to know the file again, without reading more than 64 MB
        // into memory.
        std::string head(shipped.size(), '\0');
        keptFile.read(head.data(), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, shipped);
        EXPECT_EQ(link, std::filesystem::is_symlink(folder->file("config.xml.bad")));
        // A save that wrote through the link would have overwritten the installer's file; the new
        // config.xml must be a file of its own.
        EXPECT_FALSE(std::filesystem::is_symlink(folder->file("config.xml")));
        EXPECT_NE(folder->readFile("config.xml").find("<ultim>/sites/new.qvi</ultim>"), std::string::npos);
        // Frees the large file before the next pass. A config.xml.bad that is still there as a
        // link is removed at the top of the loop.
        std::filesystem::remove(kept);
    }
}

TEST_F(MainWindowTest, StartUpArgumentIsLoggedAndOpened)
{
    // A saved installation to open at start-up.
    start();
    // The first window serves only to make a valid file for the second one to open.
    newInstallation("KX100", "1");
    const std::string path = folder->file("site.qvi");
    ASSERT_TRUE(gestor->saveInstallationAs(path));
    frame->Destroy();
    flushEvents();

    // Only the first argument counts: the second is neither opened nor mentioned in the log.
    start({path, "ignored.qvi"});
    EXPECT_TRUE(frame->isInstallationOpen());
    // The title takes the file's name without folder or extension. The opened path also becomes
    // the first recent installation.
    EXPECT_EQ(toStd(frame->getTitleBase()), "site");
    EXPECT_NE(logText().find("] " + path + "\n"), std::string::npos);
    EXPECT_EQ(logText().find("ignored"), std::string::npos);
    EXPECT_EQ(gestor->config.getLastInstallation(0), path);
}

TEST_F(MainWindowTest, StartUpArgumentThatCannotBeOpenedShowsTheError)
{
    // Queued before start(), because the error box opens during start-up and needs its answer
    // there. The window then comes up as usual, with nothing open.
    DialogScript dialogs;
    dialogs.press(wxID_OK);
    start({folder->file("missing.qvi")});
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].title, "Error");
    EXPECT_FALSE(frame->isInstallationOpen());
}

} // namespace
