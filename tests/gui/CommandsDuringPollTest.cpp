// Commands clicked while the keep-alive of a slow panel is under way: the
// toolkit dispatches the clicks while the poll waits for the panel, and each
// one is carried out once the poll has ended, in the order they came, as the
// close box always was. None is lost without a word.

#include "tests/gui/ConnectedFrameTest.h"

#ifdef KESTRIN_HAVE_PANELSIM
#include "app/MyFrame.h"
#include "controller/CGestor.h"
#include "link/ProtocolCodes.h"
#include "platform/IEventPump.h"

#include <wx/timer.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The installer clicks the given commands at the first wait of the work
// under way; the waits go on as they would.
class ClicksDuringWait : public IEventPump {
public:
    ClicksDuringWait(std::function<void()> clicks, IEventPump* pump) : clicks(std::move(clicks)), pump(pump) {}
    void yield() override
    {
        if (!clicked) {
            clicked = true;
            clicks();
        }
        pump->yield();
    }
    std::function<void()> clicks;
    IEventPump* pump;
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
    std::vector<std::string> clickDuringPoll(const std::vector<wxWindowID>& ids, size_t boxes)
    {
        select("Data");
        gestor->installation.clearModified();
        CPanelSim::Faults slow;
        slow.delayMs = 300;
        panel.setFaults(slow);
        panel.clearReceived();
        ClicksDuringWait clicks(
            [this, ids] {
                for (wxWindowID id : ids)
                    command(id);
            },
            gestor->app);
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
        {"New", ID_TOOL_NEW, "Choose model"},
        {"Open", ID_TOOL_OPEN, "Choose an Installation"},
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

} // namespace
#endif
