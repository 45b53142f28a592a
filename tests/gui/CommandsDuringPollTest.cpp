// Commands clicked while the keep-alive of a slow panel (or a Connect) is
// under way: the toolkit dispatches the clicks while the work waits for the
// panel, and each one is carried out once the work has ended, in the order
// they came, as the close box always was, if it still applies then; one that
// no longer does is let go with a line in the log. None is lost without a word.

#include "tests/gui/ConnectedFrameTest.h"

#ifdef KESTRIN_HAVE_PANELSIM
#include "app/MyFrame.h"
#include "controller/CGestor.h"
#include "link/ProtocolCodes.h"
#include "model/CCodi.h"
#include "model/CModel.h"
#include "panels/programming/CPanelEdit.h"
#include "platform/IEventPump.h"

#include <wx/stattext.h>
#include <wx/timer.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The installer clicks the given commands at the first wait of the work
// under way (or the first once the window is as `when` says); the waits go on
// as they would.
class ClicksDuringWait : public IEventPump {
public:
    ClicksDuringWait(std::function<void()> clicks, IEventPump* pump, std::function<bool()> when = nullptr)
        : clicks(std::move(clicks)), pump(pump), when(std::move(when))
    {
    }
    void yield() override
    {
        if (!clicked && (!when || when())) {
            clicked = true;
            clicks();
        }
        pump->yield();
    }
    std::function<void()> clicks;
    IEventPump* pump;
    std::function<bool()> when;
    bool clicked = false;
};

// What a box or dialog says: a message box its message, any other its title.
std::string said(const SeenDialog& dialog)
{
    return dialog.kind == "message" ? dialog.message : dialog.title;
}

class CommandsDuringPollTest : public ConnectedFrameTest {
protected:
    // A keep-alive on the Data page of a panel that answers late, with the
    // commands clicked while it waits. Nothing is carried out, and nothing
    // shown, before the poll has ended; then every box and dialog is
    // answered Cancel and what each said is returned in order.
    std::vector<std::string> clickDuringPoll(const std::vector<wxWindowID>& ids, size_t boxes,
                                             const std::string& page = "Data", bool unsaved = false)
    {
        return actDuringPoll(
            [this, ids] {
                for (wxWindowID id : ids)
                    command(id);
            },
            boxes, page, unsaved);
    }

    // The same with whatever the installer does during the poll; the panel
    // has been asked nothing else since the poll began.
    std::vector<std::string> actDuringPoll(const std::function<void()>& act, size_t boxes, const std::string& page,
                                           bool unsaved = false)
    {
        select(page);
        gestor->installation.clearModified();
        if (unsaved) {
            CCodi* code = gestor->installation.getMainComponent().getCode(0);
            code->setValue(code->getValue() == "1234" ? "4321" : "1234");
            EXPECT_TRUE(gestor->isModified());
        }
        CPanelSim::Faults slow;
        slow.delayMs = 300;
        panel.setFaults(slow);
        panel.clearReceived();
        ClicksDuringWait clicks(act, gestor->app);
        gestor->app = &clicks;
        gestor->protocol.setEventPump(&clicks);
        DialogScript dialogs;
        for (size_t i = 0; i < boxes; ++i)
            dialogs.press(wxID_CANCEL);
        wxTimerEvent tick(*frame->getPollTimer());
        frame->GetEventHandler()->ProcessEvent(tick);
        gestor->app = clicks.pump;
        gestor->protocol.setEventPump(clicks.pump);
        panel.setFaults(CPanelSim::Faults());
        EXPECT_TRUE(clicks.clicked) << "the poll waited for the panel";
        EXPECT_EQ(panel.receivedCommands(CommandCode::Ping).size(), 1u) << "the poll was a keep-alive";
        EXPECT_TRUE(dialogs.seen().empty()) << "nothing while the poll runs";
        EXPECT_TRUE(frame->isConnected());
        EXPECT_TRUE(frame->isInstallationOpen());
        flushEvents();
        std::vector<std::string> shown;
        for (const SeenDialog& dialog : dialogs.seen())
            shown.push_back(said(dialog));
        return shown;
    }

    // Connected again, with an installation open, after a case that closed
    // either.
    void connectAgain()
    {
        if (!frame->isInstallationOpen()) {
            newInstallation("KX100", "2");
            ASSERT_TRUE(gestor->setConnectionSettings(4, 0, "", false, false, "127.0.0.1", server->port()));
        }
        if (!frame->isConnected()) {
            DialogScript dialogs;
            dialogs.press(wxID_OK);
            command(ID_TOOL_CONNECT);
            ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"Connected"}) << gestor->getLastError();
        }
    }
};

TEST_F(CommandsDuringPollTest, DisconnectClickedDuringAPollOfTheDataPageDisconnectsAfterIt)
{
    const int endsBefore = panel.controlCount(ControlCode::EndSession);
    EXPECT_EQ(clickDuringPoll({ID_TOOL_DISCONNECT}, 1), std::vector<std::string>{"Connection closed"});
    EXPECT_FALSE(frame->isConnected());
    EXPECT_FALSE(gestor->isConnected());
    EXPECT_GT(panel.controlCount(ControlCode::EndSession), endsBefore);
    EXPECT_EQ(title(), "KX100 2 - New Installation - Connection closed - QV Kestrin");
}

// Every command that needs the controller to itself is carried out once the
// poll has ended: its first box or dialog shows (answered Cancel), or, for
// Close with nothing to save, the installation closes.
TEST_F(CommandsDuringPollTest, EveryCommandClickedDuringAPollIsCarriedOutAfterIt)
{
    const std::string site = folder->file("site.qvi");
    const struct {
        const char* name;
        wxWindowID id;
        const char* shows;   // null: no box at all
    } cases[] = {
        {"Disconnect", ID_TOOL_DISCONNECT, "Connection closed"},
        {"Configure", ID_TOOL_CONFIGURE, "Choose connection type"},
        {"Save", ID_TOOL_SAVE, "Installation saved succesfully"},
        {"Save As", ID_TOOL_SAVE_AS, "Choose a name for your Installation"},
        {"Close", ID_TOOL_CLOSE, nullptr},
        {"Add component", ID_TOOL_ADD_COMPONENT, "Choose model"},
        {"Remove component", ID_TOOL_REMOVE_COMPONENT, "There are no components to remove"},
        {"New", ID_MENU_NEW, "Choose model"},
        {"Open", ID_MENU_OPEN, "Choose an Installation"},
        {"Export", ID_MENU_EXPORT, "Choose a name for your Installation"},
        {"Quit", ID_TOOL_QUIT, "Do you want to close Kestrin ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(connectAgain());
        // Save writes where the installation was saved before.
        ASSERT_TRUE(gestor->saveInstallationAs(site)) << gestor->getLastError();
        const size_t boxes = c.shows != nullptr ? 1 : 0;
        const std::vector<std::string> shown = clickDuringPoll({c.id}, boxes);
        EXPECT_EQ(shown, c.shows != nullptr ? std::vector<std::string>{c.shows} : std::vector<std::string>{});
        if (c.shows == nullptr) {
            EXPECT_FALSE(frame->isInstallationOpen());
            EXPECT_EQ(title(), "Kestrin");
        }
        EXPECT_FALSE(frame->IsBeingDeleted());
    }
}

// Several clicks during one poll: carried out one after the other in the
// order they came, each once the one before has ended.
TEST_F(CommandsDuringPollTest, CommandsClickedDuringAPollAreCarriedOutInTheOrderClicked)
{
    const std::vector<std::string> shown =
        clickDuringPoll({ID_TOOL_REMOVE_COMPONENT, ID_TOOL_DISCONNECT, ID_TOOL_QUIT}, 3);
    EXPECT_EQ(shown, (std::vector<std::string>{"There are no components to remove", "Connection closed",
                                               "Do you want to close Kestrin ?"}));
    EXPECT_FALSE(frame->isConnected());
    EXPECT_FALSE(frame->IsBeingDeleted());
}

// A command put off behind another is carried out only if it still applies
// when its turn comes: one that the work before it took away what it needs
// (the installation, the connection) is let go with a line in the log, and
// nothing of it happens: no question, no box, no file written.
TEST_F(CommandsDuringPollTest, ACommandThatNoLongerAppliesWhenItsTurnComesIsLetGoAndTheLogSaysSo)
{
    const std::string site = folder->file("site.qvi");
    const struct {
        const char* name;
        std::vector<wxWindowID> ids;
        const char* page;
        bool unsaved;
        std::vector<std::string> shows;
        const char* logged;
    } cases[] = {
        {"Close then Save", {ID_TOOL_CLOSE, ID_TOOL_SAVE}, "Data", false, {},
         "Save not carried out: no installation is open"},
        {"Close then Save As", {ID_TOOL_CLOSE, ID_TOOL_SAVE_AS}, "Data", false, {},
         "Save As not carried out: no installation is open"},
        {"Close then Add Component", {ID_TOOL_CLOSE, ID_TOOL_ADD_COMPONENT}, "Data", false, {},
         "Add Component not carried out: no installation is open"},
        {"Close then Export", {ID_TOOL_CLOSE, ID_MENU_EXPORT}, "Data", false, {},
         "Export not carried out: no installation is open"},
        {"Close then Remove Component", {ID_TOOL_CLOSE, ID_TOOL_REMOVE_COMPONENT}, "Data", false, {},
         "Remove Component not carried out: no installation is open"},
        {"Close then Rename", {ID_TOOL_CLOSE, ID_POPUP_RENAME_COMPONENT}, "KX100 panel", false, {},
         "Rename not carried out: no installation is open"},
        {"Disconnect then Send", {ID_TOOL_DISCONNECT, ID_TOOL_SEND}, "Zones", false, {"Connection closed"},
         "Send not carried out: not connected"},
        {"Disconnect then Receive", {ID_TOOL_DISCONNECT, ID_TOOL_RECEIVE}, "Zones", false, {"Connection closed"},
         "Receive not carried out: not connected"},
        {"Disconnect then Verify", {ID_TOOL_DISCONNECT, ID_TOOL_VERIFY}, "Zones", false, {"Connection closed"},
         "Verify not carried out: not connected"},
        {"Disconnect then Apply", {ID_TOOL_DISCONNECT, ID_TOOL_APPLY}, "Zones", false, {"Connection closed"},
         "Apply not carried out: not connected"},
        {"Quit answered Cancel then Disconnect", {ID_TOOL_QUIT, ID_TOOL_DISCONNECT}, "Data", true,
         {"The current installation has been modified but not saved. Do you want to save it now?"},
         "Disconnect not carried out: not connected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(connectAgain());
        ASSERT_TRUE(gestor->saveInstallationAs(site)) << gestor->getLastError();
        gestor->config.addLastInstallation(site);
        const std::string file = folder->readFile("site.qvi");
        const std::string recentBefore = gestor->config.getLastInstallation(1);
        const std::string logBefore = logText();

        EXPECT_EQ(clickDuringPoll(c.ids, c.shows.size(), c.page, c.unsaved), c.shows);

        const std::string logged = logText().substr(logBefore.size());
        EXPECT_NE(logged.find(std::string("] ") + c.logged + "\n"), std::string::npos) << logged;
        EXPECT_EQ(folder->readFile("site.qvi"), file) << "the installer's file is as it was";
        EXPECT_EQ(gestor->config.getLastInstallation(0), site);
        EXPECT_EQ(gestor->config.getLastInstallation(1), recentBefore);
        EXPECT_TRUE(panel.receivedCommands(CommandCode::DataEeprom).empty()) << "nothing sent";
        EXPECT_TRUE(panel.receivedCommands(CommandCode::Read).empty()) << "nothing asked";
        EXPECT_FALSE(frame->isConnected());
        if (c.ids[0] == ID_TOOL_CLOSE) {
            EXPECT_FALSE(frame->isInstallationOpen());
            EXPECT_EQ(gestor->installation.getComponentCount(), 0);
            EXPECT_EQ(title(), "Kestrin") << "no installation is named";
            EXPECT_FALSE(gestor->isModified());
        } else {
            EXPECT_TRUE(frame->isInstallationOpen());
        }
        EXPECT_FALSE(frame->IsBeingDeleted());
    }
}

// A transfer works on the item selected when it was clicked: one put off while
// the installer went on to another item is let go, not carried out on that
// other item, and the page shown is the item selected.
TEST_F(CommandsDuringPollTest, ATransferWhoseItemIsNoLongerSelectedWhenItsTurnComesIsLetGo)
{
    const std::string logBefore = logText();
    const std::vector<std::string> shown = actDuringPoll(
        [this] {
            command(ID_TOOL_SEND);
            frame->getTree()->SelectItem(findItem("Zones"));
        },
        0, "Exit times");
    EXPECT_TRUE(shown.empty());
    const std::string logged = logText().substr(logBefore.size());
    EXPECT_NE(logged.find("] Send not carried out: the selection changed\n"), std::string::npos) << logged;
    EXPECT_TRUE(panel.receivedCommands(CommandCode::DataEeprom).empty()) << "nothing sent";
    EXPECT_EQ(toStd(frame->getTree()->GetItemText(frame->getTree()->GetSelection())), "Zones");
    EXPECT_EQ(toStd(frame->getPanelEdit()->getTitle()->GetLabel()), "Zones");
    EXPECT_TRUE(frame->isConnected());
}

// Receive, Send and Verify clicked while a Connect is still at work (the
// connection made, the State page shown being read from a slow panel, the
// installer already on another item): nothing opens inside the Connect; the
// page of the item clicked shows once it has ended, and the command runs on
// that item, the one the tree shows selected.
TEST_F(CommandsDuringPollTest, TransferClickedDuringALongConnectRunsAfterItOnTheItemShown)
{
    const struct {
        const char* name;
        wxWindowID id;
        unsigned char sent;   // what the command asks of the panel
        std::vector<std::string> shows;
    } cases[] = {
        {"Receive", ID_TOOL_RECEIVE, CommandCode::Read, {"Connected"}},
        {"Send", ID_TOOL_SEND, CommandCode::DataEeprom, {"Connected"}},
        {"Verify", ID_TOOL_VERIFY, CommandCode::Read, {"Connected", "All values verified correctly"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            DialogScript dialogs;
            dialogs.press(wxID_OK);
            command(ID_TOOL_DISCONNECT);
        }
        ASSERT_FALSE(frame->isConnected());
        select("State");
        CPanelSim::Faults slow;
        slow.delayMs = 100;
        panel.setFaults(slow);
        bool enabled = false;
        ClicksDuringWait clicks(
            [&] {
                frame->getTree()->SelectItem(findItem("Exit times"));
                enabled = toolEnabled(c.id);
                command(c.id);
            },
            gestor->app, [this] { return frame->isConnected(); });
        gestor->app = &clicks;
        gestor->protocol.setEventPump(&clicks);
        size_t sentBefore = 0;
        DialogScript dialogs;
        dialogs.any([&](wxDialog*) {
            sentBefore = panel.receivedCommands(c.sent).size();
            return static_cast<int>(wxID_OK);
        });
        for (size_t i = 1; i < c.shows.size(); ++i)
            dialogs.press(wxID_OK);
        command(ID_TOOL_CONNECT);
        gestor->app = clicks.pump;
        gestor->protocol.setEventPump(clicks.pump);
        panel.setFaults(CPanelSim::Faults());
        flushEvents();

        EXPECT_TRUE(clicks.clicked) << "the Connect read the State page after the login";
        EXPECT_TRUE(enabled) << "the tool could be clicked";
        EXPECT_EQ(dialogs.messages(), c.shows);
        EXPECT_TRUE(frame->isConnected());
        EXPECT_GT(panel.receivedCommands(c.sent).size(), sentBefore) << "carried out after the Connect";
        EXPECT_EQ(toStd(frame->getTree()->GetItemText(frame->getTree()->GetSelection())), "Exit times");
        EXPECT_EQ(toStd(frame->getPanelEdit()->getTitle()->GetLabel()), "Exit times");
    }
}

} // namespace
#endif
