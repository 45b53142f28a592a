// The pop-up menus of the installation tree, chosen by the selected item,
// and the commands that need no panel: reset values, the confirmations, the
// Receive command on a CRA LINK link, About.

#include "tests/gui/FrameFixture.h"

#include "app/MyFrame.h"
#include "panels/toolkit/Text1252.h"
#include "controller/CGestor.h"
#include "model/CCodi.h"
#include "panels/programming/CPanelEdit.h"

#include <wx/menu.h>

namespace {

// One menu row reduced to what the tests compare: the label, with its & markers kept, and whether
// it can be chosen. A separator is stored as "-".
struct Entry {
    std::string text;
    bool enabled;
};

// Checks the tree's menus by building them through the frame without popping them up, which would
// wait for a user. menuOf() turns a menu into plain rows, and texts() and disabled() split those
// into lists that can be compared whole.
class TreeMenuTest : public FrameTest {
protected:
    // An empty label leaves the selection as it is, which is how the case with nothing selected is
    // reached. An item without a menu gives an empty list, the same as a menu without rows.
    std::vector<Entry> menuOf(const std::string& label)
    {
        if (!label.empty()) {
            select(label);
        }
        // The caller owns the menu, so it is freed when this function returns; the rows are
        // copies.
        std::unique_ptr<wxMenu> menu = frame->createItemMenu();
        std::vector<Entry> entries;
        if (!menu) {
            return entries;
        }
        for (wxMenuItem* item : menu->GetMenuItems()) {
            // Separators count as enabled whatever the toolkit says of them, so disabled() names
            // only real commands.
            entries.push_back({item->IsSeparator() ? "-" : toStd(item->GetItemLabel()),
                               item->IsSeparator() || item->IsEnabled()});
        }
        return entries;
    }
    static std::vector<std::string> texts(const std::vector<Entry>& entries)
    {
        std::vector<std::string> result;
        for (const Entry& e : entries) {
            result.push_back(e.text);
        }
        return result;
    }
    // Keeps the menu's order, so expected lists must be written in that order too.
    static std::vector<std::string> disabled(const std::vector<Entry>& entries)
    {
        std::vector<std::string> result;
        for (const Entry& e : entries) {
            if (!e.enabled) {
                result.push_back(e.text);
            }
        }
        return result;
    }
};

// Shared by the test with nothing selected and by the installation item, which must offer the same
// menu.
const std::vector<std::string> InstallationEntries = {"&New...", "&Open...", "&Save", "S&ave as...", "-",
                                                      "A&dd Component...", "&Remove Component..."};

// No installation has been created here, and still no entry is disabled.
TEST_F(TreeMenuTest, NothingSelectedOffersTheInstallationMenuAllEnabled)
{
    start();
    const std::vector<Entry> entries = menuOf("");
    EXPECT_EQ(texts(entries), InstallationEntries);
    EXPECT_TRUE(disabled(entries).empty());
}

// Walks through the kinds of tree item without a connection, then repeats two of them as
// connected. "Data" is the item that has no menu, hence its empty lists.
TEST_F(TreeMenuTest, EachItemKindHasItsMenu)
{
    start();
    newInstallation("KX100", "2");
    struct Case {
        std::string item;
        std::vector<std::string> entries;
        std::vector<std::string> disabledWhileNotConnected;
    } cases[] = {
        {"New Installation", InstallationEntries, {}},
        {"Data", {}, {}},
        {"System", {"Receive", "Send", "Verify", "Reset values (soft)"}, {"Receive", "Send", "Verify"}},
        {"Phone book", {"Receive", "Send", "Verify", "Reset values (soft)"}, {"Receive", "Send", "Verify"}},
        {"State", {"Receive"}, {"Receive"}},
        {"General", {"Receive"}, {"Receive"}},
        {"Events", {"Receive"}, {"Receive"}},
        {"KX100 panel",
         {"&Change component's name...", "-", "A&dd Component...", "&Remove Component..."},
         {}},
    };
    for (const Case& c : cases) {
        // A missing item is reported and skipped, so the remaining items are still checked.
        if (!findItem(c.item).IsOk()) {
            ADD_FAILURE() << "the sample model has no item " << c.item;
            continue;
        }
        const std::vector<Entry> entries = menuOf(c.item);
        EXPECT_EQ(texts(entries), c.entries) << c.item;
        EXPECT_EQ(disabled(entries), c.disabledWhileNotConnected) << c.item;
    }
    // Connected, every entry of the programming and receive menus is enabled.
    frame->setConnected(true);
    // Only the frame's flag was set, no link exists; that is enough because the entries are
    // enabled from it. The flag is put back after these checks.
    EXPECT_TRUE(disabled(menuOf("System")).empty());
    EXPECT_TRUE(disabled(menuOf("Events")).empty());
    frame->setConnected(false);
}

// A pop-up entry sends the id of the menu item or tool it stands for, so it
// runs that command's handler; its help is that command's.
TEST_F(TreeMenuTest, PopupEntriesCarryTheCommandsIdsAndHelps)
{
    start();
    newInstallation("KX100", "2");
    // A pointer is used so that null can mark a separator without giving up an id value.
    struct Expected {
        const wxWindowID* id;   // null for a separator
        const char* help;
    };
    const struct {
        std::string item;
        std::vector<Expected> entries;
    } cases[] = {
        {"New Installation",
         {{&ID_MENU_NEW, "Creates a new installation"},
          {&ID_MENU_OPEN, "Open an existent installation"},
          {&ID_MENU_SAVE, "Save the installation"},
          {&ID_MENU_SAVE_AS, "Save the installation with a different name"},
          {nullptr, ""},
          {&ID_MENU_ADD_COMPONENT, "Adds a bus component to the current installation"},
          {&ID_MENU_REMOVE_COMPONENT, "Removes a bus component from the current installation"}}},
        {"System",
         {{&ID_TOOL_RECEIVE, "Receive data from central panel"},
          {&ID_TOOL_SEND, "Send data to the central panel"},
          {&ID_TOOL_VERIFY, "Verifies configuration receiving it and comparing with local values"},
          {&ID_TOOL_RESET_VALUES, "Restore codes with default values (soft)"}}},
        {"Events", {{&ID_TOOL_RECEIVE, "Receive data from central panel"}}},
        {"KX100 panel",
         {{&ID_POPUP_RENAME_COMPONENT, "Assigns a new name or alias to the component"},
          {nullptr, ""},
          {&ID_MENU_ADD_COMPONENT, "Adds a bus component to the current installation"},
          {&ID_MENU_REMOVE_COMPONENT, "Removes a bus component from the current installation"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        select(c.item);
        std::unique_ptr<wxMenu> menu = frame->createItemMenu();
        ASSERT_TRUE(menu);
        // Fatal, because the loop below looks items up by position and a shorter menu would give
        // it nothing to read.
        ASSERT_EQ(menu->GetMenuItemCount(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const wxMenuItem* item = menu->FindItemByPosition(i);
            if (c.entries[i].id == nullptr) {
                EXPECT_TRUE(item->IsSeparator()) << i;
                // A separator has no command, so its kind, id and help are not compared.
                continue;
            }
            EXPECT_EQ(item->GetKind(), wxITEM_NORMAL) << i;
            EXPECT_EQ(item->GetId(), *c.entries[i].id) << i;
            EXPECT_EQ(toStd(item->GetHelp()), c.entries[i].help) << i;
        }
    }
}

// Answers the question with No and then Yes on a changed value, and last asks for a reset where
// there is nothing to reset.
TEST_F(TreeMenuTest, ResetValuesAsksFirstAndRestoresTheDefaults)
{
    start();
    newInstallation("KX100", "2");
    select("System");
    CCodi* code = frame->getPanelEdit()->getCodi(0);
    // The installation is new, so the value read here is the default that the reset must restore.
    const std::string original = code->getValue();
    code->setValue("9999");
    // The value was set behind the page's back; redrawing makes the page agree with it before the
    // command runs.
    frame->getPanelEdit()->showAll();
    {
        DialogScript dialogs;
        dialogs.press(wxID_NO);
        command(ID_TOOL_RESET_VALUES);
        EXPECT_EQ(dialogs.seen().at(0).message, "Are you sure you want to reset values?");
        EXPECT_EQ(dialogs.seen().at(0).title, "Reset");
    }
    EXPECT_EQ(code->getValue(), "9999");
    {
        DialogScript dialogs;
        dialogs.press(wxID_YES);
        command(ID_TOOL_RESET_VALUES);
    }
    EXPECT_EQ(code->getValue(), original);

    // Reset on an item that is not a group: the controller's refusal.
    select("Data");
    DialogScript dialogs;
    // The question comes before the controller is asked, so even an impossible reset needs a Yes
    // first and an OK for the refusal.
    dialogs.press(wxID_YES).press(wxID_OK);
    command(ID_TOOL_RESET_VALUES);
    EXPECT_EQ(dialogs.seen().at(1).message, "No valid option");
}

// Each factory command is given twice without a connection: No must not reach the controller, Yes
// must reach it and show its refusal.
TEST_F(TreeMenuTest, FactoryCommandsAnsweredNoCallNothingAndFailuresAreShown)
{
    start();
    newInstallation("KX100", "2");
    // Paired by index with the questions below, so both lists must keep the same order.
    const wxWindowID factory[] = {ID_TOOL_EEP_TO_FLASH, ID_TOOL_FLASH_TO_EEP, ID_TOOL_DEEP_FACTORY_RESET};
    const char* const questions[] = {"Are you sure to set current programming as factory defaults (soft)?",
                                     "Are you sure to recover flash factory defaults as current programming?",
                                     "Are you sure of doing a Deep Factory Reset of programming (Hard)?"};
    for (int i = 0; i < 3; ++i) {
        // Starting from an empty error makes the check after No meaningful: a call to the
        // controller would have been refused and left a text.
        gestor->lastError.clear();
        {
            DialogScript dialogs;
            dialogs.press(wxID_NO);
            command(factory[i]);
            EXPECT_EQ(dialogs.seen().at(0).message, questions[i]);
        }
        EXPECT_EQ(gestor->getLastError(), "") << "nothing was called";
        // Without a connection the controller refuses, and the window says so.
        DialogScript dialogs;
        dialogs.press(wxID_YES).press(wxID_OK);
        command(factory[i]);
        // The question and then the error; the size is asserted before the second entry is read.
        ASSERT_EQ(dialogs.seen().size(), 2u);
        EXPECT_EQ(dialogs.seen()[1].title, "Error");
        EXPECT_EQ(dialogs.seen()[1].message, gestor->getLastError());
    }
}

// Neither the tool nor the menu command may do anything on this link type, not even show the error
// that a missing connection gives in the next test.
TEST_F(TreeMenuTest, ReceiveOnCraLinkDoesNothing)
{
    start();
    newInstallation("KX100", "2");
    select("System");
    // A marker no composed title could equal, so any rebuilding of the title would show.
    frame->SetTitle("unchanged");
    // Sets the type directly on the controller's link; 6 is the number the configure dialog gives
    // to CRA LINK.
    gestor->link.setType(6);
    DialogScript dialogs;
    command(ID_TOOL_RECEIVE);
    command(ID_MENU_RECEIVE);
    EXPECT_TRUE(dialogs.seen().empty());
    EXPECT_EQ(title(), "unchanged");
}

TEST_F(TreeMenuTest, ReceiveWithoutConnectionShowsTheControllersTextAndRecomposesTheTitle)
{
    start();
    newInstallation("KX100", "2");
    select("System");
    // The same marker as above, but here it must be replaced: the failed receive rebuilds the
    // title.
    frame->SetTitle("unchanged");
    DialogScript dialogs;
    dialogs.press(wxID_OK);
    command(ID_TOOL_RECEIVE);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].title, "Error");
    EXPECT_EQ(dialogs.seen()[0].message, gestor->getLastError());
    EXPECT_EQ(title(), "KX100 2 - New Installation - Connection closed - QV Kestrin");
}

TEST_F(TreeMenuTest, AboutShowsTheControllersText)
{
    start();
    std::string text;
    // The expected text is taken from the controller, so the test holds when the wording changes.
    gestor->getAboutText(text);
    DialogScript dialogs;
    dialogs.press(wxID_OK);
    command(ID_MENU_ABOUT);
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].title, "About");
    EXPECT_EQ(dialogs.seen()[0].message, text);
}

} // namespace
