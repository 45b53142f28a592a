// The main road from the window against the panel simulator: create an
// installation, edit a code, connect over TCP or a serial line, send,
// verify, receive, save, close and reopen from the recent list.

#include "tests/gui/CoverBars.h"
#include "tests/gui/FrameFixture.h"

#include "app/MyFrame.h"
#include "panels/toolkit/Text1252.h"
#include "controller/CGestor.h"
#include "link/ProtocolCodes.h"
#include "model/CCodi.h"
#include "panels/monitoring/CPanelEstat.h"
#include "panels/programming/CPanelCodi.h"
#include "panels/programming/CPanelEdit.h"

#ifdef KESTRIN_HAVE_PANELSIM
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/CSimPty.h"
#include "tools/panelsim/CSimTcpServer.h"
#include "tools/panelsim/SimModel.h"

#include "platform/SystemClock.h"
#include "platform/VirtualClock.h"

#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdio>
#include <filesystem>

namespace {

// Where the sample model's panel keeps its radio coverage code.
constexpr int CoverageRam = 0x0090;

// Gives every test here its own simulated panel and the two transports that can carry it, TCP
// through server and a pseudo-terminal through line. SetUp only loads the model; a test then opens
// a transport, starts the window, makes an installation, stores the link settings and calls
// connect(), in that order, because the settings need the port of a running server. Commands run
// synchronously, so a test queues its answers in a DialogScript before the command and reads what
// was shown after it. One script is alive at a time: connect() makes its own, so it is called when
// no other is in scope.
class PanelRoadTest : public FrameTest {
protected:
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which
    // therefore has to cope with transports that were never created.
    void SetUp() override
    {
        FrameTest::SetUp();
        std::string error;
        ASSERT_TRUE(SimModel::load(panel, std::string(KESTRIN_DATA) + "/models/KX100-2.xml", 0, error)) << error;
    }
    void TearDown() override
    {
        // The window goes first: its controller says goodbye to the panel.
        FrameTest::TearDown();
        // Both pointers stay null until a test asks for that transport, so each is checked before
        // it is stopped.
        if (server) {
            server->stop();
        }
        if (line) {
            line->close();
        }
    }

    // Port 0 lets the system pick a free port, so the return value is the only way to learn where
    // the panel listens. A second call replaces the server, usually on another port, and settings
    // made from the old number must then be renewed. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value.
    int serveTcp()
    {
        server = std::make_unique<CSimTcpServer>(panel);
        EXPECT_TRUE(server->start("127.0.0.1", 0)) << server->lastError();
        return server->port();
    }

    // Presses Connect and answers its result box; an installation and link settings must already
    // be in place. The ASSERTs leave only this helper, so after a failure the calling test still
    // runs on.
    void connect()
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_TOOL_CONNECT);
        // The whole list is compared, so an extra box before or after "Connected" fails as well,
        // and the controller's own error text is printed with it.
        ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"Connected"}) << gestor->getLastError();
        ASSERT_TRUE(frame->isConnected());
    }
    // The program started with a new KX100 2 installation and connected to
    // the simulator over TCP/IP.
    void startConnected()
    {
        // The server comes first because its port goes into the settings below.
        const int port = serveTcp();
        start();
        newInstallation("KX100", "2");
        // 4 is the TCP/IP link, the same number the configure dialog shows as "4 - TCP/IP".
        ASSERT_TRUE(gestor->setConnectionSettings(4, 0, "", false, false, "127.0.0.1", port));
        connect();
    }

    // Members are destroyed in reverse order, so both transports go before the panel they were
    // built on. Keep panel declared first.
    CPanelSim panel;
    std::unique_ptr<CSimTcpServer> server;
    std::unique_ptr<CSimPty> line;
};

// One value is followed through the whole session: 45 is sent and verified, 50 is typed over it
// locally, receive brings 45 back, and the saved file still holds it after close and reopen.
TEST_F(PanelRoadTest, NewEditSendVerifyReceiveSaveAndReopenOverTcp)
{
    const int port = serveTcp();
    start();
    newInstallation("KX100", "2");
    {
        // The answers are used in the order of the dialogs: link type, host, port. This test goes
        // through the menu where others call setConnectionSettings directly.
        DialogScript dialogs;
        dialogs.choose("4 - TCP/IP").type("127.0.0.1").type(std::to_string(port));
        command(ID_MENU_CONFIGURE);
    }
    connect();
    EXPECT_NE(title().find(" - TCP/IP : Connected"), std::string::npos) << title();
    EXPECT_TRUE(toolEnabled(ID_TOOL_EEP_TO_FLASH));
    EXPECT_FALSE(toolEnabled(ID_TOOL_CONNECT));

    select("System");
    type("Entry time (s)", "45");
    {
        // A successful send shows nothing, so an empty script is the check: any box at all would
        // be an error.
        DialogScript dialogs;
        command(ID_TOOL_SEND);
        EXPECT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
    }
    {
        // Unlike send and receive, verify reports success with a box, which needs an answer.
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_TOOL_VERIFY);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"All values verified correctly"});
    }
    // A local change the panel does not have: verify finds it, receive undoes it.
    type("Entry time (s)", "50");
    {
        // The panel holds 45 and the page 50. Only the start of the message is compared, so the
        // test does not depend on how the differing code is described.
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_TOOL_VERIFY);
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].title, "Error");
        EXPECT_NE(dialogs.seen()[0].message.find("Diferences verifying code "), std::string::npos);
    }
    {
        DialogScript dialogs;
        command(ID_MENU_RECEIVE);
        EXPECT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
    }
    // The 50 typed above is gone: what shows is the 45 sent earlier, padded to three digits
    // because it now comes from the code and not from the keyboard.
    EXPECT_EQ(shown("Entry time (s)"), "045");   // as the decimal code writes it

    const std::string path = folder->file("shop.qvi");
    {
        // A new installation has no file yet, so save first asks for one and then shows a box to
        // be answered with OK.
        DialogScript dialogs;
        dialogs.pickFile(path).press(wxID_OK);
        command(ID_TOOL_SAVE);
    }
    // One command ends both the connection and the installation, so the value read after reopening
    // can come only from the file.
    command(ID_TOOL_CLOSE);
    EXPECT_FALSE(frame->isConnected());
    EXPECT_FALSE(frame->isInstallationOpen());
    // The first recent entry is the file just saved.
    command(ID_RECENT_1);
    ASSERT_TRUE(frame->isInstallationOpen());
    select("System");
    EXPECT_EQ(shown("Entry time (s)"), "045");   // as the decimal code writes it
}

// The same connection over a pseudo-terminal. The line is opened and given its name in the ports
// folder before the window starts, so the name is there when the configure dialog offers its
// ports.
TEST_F(PanelRoadTest, ConnectsOverASerialLineNamedInThePortsFolder)
{
    line = std::make_unique<CSimPty>(panel);
    ASSERT_TRUE(line->open()) << line->lastError();
    // The folder must exist before linkAs can put a name into it.
    std::filesystem::create_directory(folder->file("ports"));
    ASSERT_TRUE(line->linkAs(folder->file("ports/COM7"))) << line->lastError();
    start();
    newInstallation("KX100", "2");
    {
        DialogScript dialogs;
        // A serial link asks for a port name from a list, where the TCP kinds ask for a host and a
        // port number.
        dialogs.choose("1 - Local").choose("COM7");
        command(ID_MENU_CONFIGURE);
    }
    connect();
    EXPECT_NE(title().find(" - Local : Connected"), std::string::npos) << title();
    select("System");
    {
        DialogScript dialogs;
        command(ID_TOOL_RECEIVE);
        EXPECT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
    }
    {
        // Disconnecting on request reports its result in a box, so one answer is queued.
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_TOOL_DISCONNECT);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Connection closed"});
    }
    EXPECT_FALSE(frame->isConnected());
    EXPECT_TRUE(toolEnabled(ID_TOOL_CONNECT));
}

// Two questions come up and both are answered No. The second keeps the window open, yet the
// connection has ended by then.
TEST_F(PanelRoadTest, WindowCloseWhileConnectedDisconnectsEvenWhenAnsweredNo)
{
    const int port = serveTcp();
    start();
    newInstallation("KX100", "2");
    ASSERT_TRUE(gestor->setConnectionSettings(4, 0, "", false, false, "127.0.0.1", port));
    connect();
    DialogScript dialogs;
    dialogs.press(wxID_NO).press(wxID_NO);
    // Close(false) lets the window refuse; a false result means that it did and is still there for
    // the checks below.
    EXPECT_FALSE(frame->Close(false));
    ASSERT_EQ(dialogs.seen().size(), 2u);
    EXPECT_EQ(dialogs.seen()[1].message, "Do you want to close Kestrin ?");
    // The window and the controller each keep their own connected state, and both must have
    // changed.
    EXPECT_FALSE(frame->isConnected());
    EXPECT_FALSE(gestor->isConnected());
    EXPECT_TRUE(toolEnabled(ID_TOOL_CONNECT));
}

// The panel starts dropping the connection only after Connect has succeeded, so the loss is first
// noticed by the poll tick.
TEST_F(PanelRoadTest, LostConnectionAtAPollTickShowsOneErrorAndTheNotConnectedState)
{
    startConnected();
    ASSERT_NE(title().find(" - TCP/IP : Connected"), std::string::npos) << title();
    CPanelSim::Faults faults;
    faults.closed = true;
    panel.setFaults(faults);

    DialogScript dialogs;
    dialogs.press(wxID_OK);
    // Building the event from the window's own timer gives it that timer's id, so it reaches the
    // real handler. It is processed at once, and the test need not wait for the timer to fire.
    wxTimerEvent tick(*frame->getPollTimer());
    frame->GetEventHandler()->ProcessEvent(tick);
    // Exactly one box: a second report of the same loss would fail here.
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].title, "Error");
    EXPECT_EQ(dialogs.seen()[0].message, gestor->getLastError());
    EXPECT_FALSE(frame->isConnected());
    EXPECT_FALSE(toolEnabled(ID_TOOL_RECEIVE));
    EXPECT_TRUE(toolEnabled(ID_TOOL_CONNECT));
    EXPECT_EQ(title(), "KX100 2 - New Installation - Connection closed - QV Kestrin");
}

// Every road on which the connection ends leaves a title that says so, with
// no tree item clicked after it (a loss at a poll tick is the test above).
enum class ConnectionEnd { QuitAnsweredNo, OpenCancelled, Disconnect };

// Runs one test body for each way of ending a connection; end() performs the road and checks what
// is special to it, while the test checks the title they share.
class ConnectionEndTitleTest : public PanelRoadTest, public ::testing::WithParamInterface<ConnectionEnd> {
protected:
    // Expects a connected window. Each road queues its own answers, and for the first two the last
    // dialog seen proves that the command got as far as its second step.
    void end(ConnectionEnd road)
    {
        DialogScript dialogs;
        switch (road) {
        case ConnectionEnd::QuitAnsweredNo:
            dialogs.press(wxID_NO).press(wxID_NO);
            command(ID_TOOL_QUIT);
            EXPECT_EQ(dialogs.seen().back().message, "Do you want to close Kestrin ?");
            break;
        case ConnectionEnd::OpenCancelled:
            // No to the question, then Cancel in the file dialog: nothing is opened, but the
            // connection is closed all the same.
            dialogs.press(wxID_NO).press(wxID_CANCEL);
            command(ID_MENU_OPEN);
            EXPECT_EQ(dialogs.seen().back().kind, "file");
            break;
        case ConnectionEnd::Disconnect: {
            // Already while the result is shown.
            std::string shownTitle;
            // The callback runs while the box is still up, so it captures the title the user sees
            // behind it. Its return value is the answer given to the box.
            dialogs.any([this, &shownTitle](wxDialog*) {
                shownTitle = title();
                return static_cast<int>(wxID_OK);
            });
            command(ID_TOOL_DISCONNECT);
            EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Connection closed"});
            EXPECT_EQ(shownTitle, "KX100 2 - New Installation - Connection closed - QV Kestrin");
            EXPECT_TRUE(toolEnabled(ID_TOOL_CONNECT));
            break;
        }
        }
    }
};

// The title is checked before the end as well, so the closed title found afterwards must come from
// the road taken.
TEST_P(ConnectionEndTitleTest, TitleSaysTheConnectionIsClosed)
{
    startConnected();
    ASSERT_NE(title().find(" - TCP/IP : Connected"), std::string::npos) << title();

    end(GetParam());
    EXPECT_FALSE(frame->isConnected());
    EXPECT_EQ(title(), "KX100 2 - New Installation - Connection closed - QV Kestrin");
}

// The names are indexed by the enumerator's value, so they must stay in the order of
// ConnectionEnd: OpenCancelled is 1 and gives "OpenCancelledWhileConnected". GoogleTest accepts
// only letters, digits and underscores here, and each name must be unique.
std::string roadName(const ::testing::TestParamInfo<ConnectionEnd>& info)
{
    const char* const names[] = {"QuitAnsweredNo", "OpenCancelledWhileConnected", "Disconnect"};
    return names[static_cast<int>(info.param)];
}

// A new enumerator needs an entry here, a name in roadName and a case in end().
INSTANTIATE_TEST_SUITE_P(PanelRoadTest, ConnectionEndTitleTest,
                         ::testing::Values(ConnectionEnd::QuitAnsweredNo, ConnectionEnd::OpenCancelled,
                                           ConnectionEnd::Disconnect),
                         roadName);

// Loses the connection twice in the same window, first while idle and then in the middle of a
// receive, and expects the same final state both times.
TEST_F(PanelRoadTest, ConnectionLostOutsideAPollTickAlsoLeavesTheWindowsNotConnected)
{
    const int port = serveTcp();
    start();
    newInstallation("KX100", "2");
    ASSERT_TRUE(gestor->setConnectionSettings(4, 0, "", false, false, "127.0.0.1", port));
    auto expectNotConnected = [&] {
        EXPECT_FALSE(gestor->isConnected());
        EXPECT_FALSE(frame->isConnected());
        EXPECT_FALSE(toolEnabled(ID_TOOL_RECEIVE));
        EXPECT_TRUE(toolEnabled(ID_TOOL_CONNECT));
        EXPECT_EQ(title(), "KX100 2 - New Installation - Connection closed - QV Kestrin");
    };

    // Between operations: the lost connection stops the slow tick, so the
    // fast tick is the only one left to tell.
    connect();
    server->stop();
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        // The stop is noticed with some delay, so link ticks are fed by hand until the controller
        // drops the connection. With 200 rounds of 10 ms the wait ends after about two seconds
        // even if it never does.
        for (int i = 0; i < 200 && gestor->isConnected(); ++i) {
            wxTimerEvent tick(*frame->getLinkTimer());
            frame->GetEventHandler()->ProcessEvent(tick);
            if (gestor->isConnected()) {
                wxMilliSleep(10);
            }
        }
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Connection lost"});
        expectNotConnected();
    }

    // During a command: its own error is the one shown.
    serveTcp();
    // The new server has its own port, so port from the top of the test no longer applies.
    ASSERT_TRUE(gestor->setConnectionSettings(4, 0, "", false, false, "127.0.0.1", server->port()));
    connect();
    select("System");
    // Set after connect(), so the receive is the first command to meet the closed connection.
    CPanelSim::Faults faults;
    faults.closed = true;
    panel.setFaults(faults);
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_TOOL_RECEIVE);
        // One box only: the command's error must not be followed by a separate "Connection lost".
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].title, "Error");
        expectNotConnected();
    }
}

TEST_F(PanelRoadTest, ApplyWaitsTenSecondsAfterThePanelAcknowledged)
{
    const int port = serveTcp();
    start();
    newInstallation("KX100", "2");
    ASSERT_TRUE(gestor->setConnectionSettings(4, 0, "", false, false, "127.0.0.1", port));
    connect();
    select("System");
    // Drops what connecting sent, so the counts at the end cover the apply alone.
    panel.clearReceived();
    VirtualClock waits;
    // A slow tick falls due during every second of the wait: no keep-alive
    // may reach the panel while it applies.
    int ticks = 0;
    // The listener runs as virtual time advances inside the wait, so these ticks arrive while the
    // apply command has not yet returned.
    waits.addListener([&](int64_t) {
        ++ticks;
        wxTimerEvent tick(*frame->getPollTimer());
        frame->GetEventHandler()->ProcessEvent(tick);
    });
    frame->setClock(&waits);
    DialogScript dialogs;
    command(ID_TOOL_APPLY);
    EXPECT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
    // Ten virtual seconds in milliseconds; with one tick in each, the listener must have run ten
    // times.
    EXPECT_EQ(waits.slept(), 10000);
    // waits is local to the test and the window outlives it until TearDown, so the frame must get
    // the system clock back before the test ends.
    frame->setClock(&SystemClock::instance());
    EXPECT_EQ(ticks, 10);
    EXPECT_TRUE(panel.receivedCommands(CommandCode::Ping).empty());
    EXPECT_EQ(panel.receivedCommands(CommandCode::Control).size(), 1u) << "the apply itself";
    EXPECT_TRUE(frame->isConnected());
    EXPECT_FALSE(gestor->busy);
}

// The same command is given twice. No must leave the panel without a control command, Yes must
// send exactly one.
TEST_F(PanelRoadTest, FactoryCommandReachesThePanelOnlyWhenConfirmed)
{
    const int port = serveTcp();
    start();
    newInstallation("KX100", "2");
    ASSERT_TRUE(gestor->setConnectionSettings(4, 0, "", false, false, "127.0.0.1", port));
    connect();
    panel.clearReceived();
    {
        DialogScript dialogs;
        dialogs.press(wxID_NO);
        command(ID_TOOL_DEEP_FACTORY_RESET);
    }
    EXPECT_TRUE(panel.receivedCommands(CommandCode::Control).empty());
    {
        DialogScript dialogs;
        dialogs.press(wxID_YES);
        command(ID_TOOL_DEEP_FACTORY_RESET);
        EXPECT_EQ(dialogs.seen().size(), 1u) << "no result box after a confirmed factory command";
    }
    EXPECT_EQ(panel.receivedCommands(CommandCode::Control).size(), 1u);
}

// Enter on the question before a command that changes the panel or drops
// programming takes the question's default answer, which must be No.
TEST_F(PanelRoadTest, EnterOnADestructiveCommandsQuestionDoesNothing)
{
    startConnected();
    select("System");
    // Typed but not sent, so it differs from the model's value and any reset of the page would be
    // visible.
    type("Entry time (s)", "45");
    panel.clearReceived();
    // The first three commands act on the panel and the last on local values, so both the panel's
    // record and the page are checked after the loop.
    for (wxWindowID id : {ID_TOOL_DEEP_FACTORY_RESET, ID_TOOL_EEP_TO_FLASH, ID_TOOL_FLASH_TO_EEP,
                          ID_TOOL_RESET_VALUES}) {
        DialogScript dialogs;
        dialogs.pressDefault();
        command(id);
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].title, "Reset");
    }
    EXPECT_TRUE(panel.receivedCommands(CommandCode::Control).empty());
    // Reset values would have redrawn the page with the model's value.
    EXPECT_EQ(shown("Entry time (s)"), "45");
}

// Right after Connect the panel has told nothing: neither the title nor the
// state page may show a coverage level or a clock until it has sent them,
// and a level no panel reports (past 100, or the unread code) is shown as
// none at all. The page, opened while connected, asks the panel at once.
TEST_F(PanelRoadTest, CoverageAndClockShowOnlyWhatThePanelSent)
{
    startConnected();
    const std::string connectedTitle = "KX100 2 - New Installation - TCP/IP : Connected";
    EXPECT_EQ(title(), connectedTitle + " - QV Kestrin");
    // Set before the state page is opened, because opening it already asks for the clock. The
    // order is hour, minute, second, day, month, year.
    panel.setClock({14, 7, 9, 5, 3, 26});
    select("General", "State");
    CPanelEstat* page = frame->getPanelEdit()->getEstatPanel();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(title(), connectedTitle + " - QV Kestrin");
    EXPECT_EQ(shownCoverBars(page), 0);
    EXPECT_EQ(toStd(page->getCoverText()->GetLabel()), "");
    // The panel's clock, set to 14:07:09 on 05/03/26 and running since, as
    // it answered.
    auto expectClockAsAnswered = [&] {
        // The clock runs on between setting and answering, so the expected text is built from the
        // panel's last answer and not from a fixed time.
        const std::vector<unsigned char> clock = panel.clockAnswered();
        ASSERT_EQ(clock.size(), 6u);
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", clock[0], clock[1], clock[2]);
        EXPECT_EQ(toStd(page->getTimeText()->GetLabel()), time);
        // Comparing text works because every part has two digits: "14:07:10" sorts after
        // "14:07:09".
        EXPECT_GE(std::string(time), "14:07:09");
        EXPECT_EQ(toStd(page->getDateText()->GetLabel()), "05/03/26");
    };
    expectClockAsAnswered();

    // 101 stands between two valid levels on purpose: after 75 has shown three bars it must clear
    // them and the text, and 100 must then bring four bars back.
    const struct {
        unsigned char level;
        std::string titlePart, text;
        int bars;
    } cases[] = {
        {75, " - Cover : 75%", "Cover: 75%", 3}, {101, "", "", 0}, {100, " - Cover : 100%", "Cover: 100%", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        // The level is the third byte from CoverageRam.
        panel.writeRam(CoverageRam, {0x00, 0x00, c.level});
        DialogScript dialogs;
        command(ID_TOOL_RECEIVE);
        EXPECT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
        EXPECT_EQ(title(), connectedTitle + c.titlePart + " - QV Kestrin");
        EXPECT_EQ(shownCoverBars(page), c.bars);
        EXPECT_EQ(toStd(page->getCoverText()->GetLabel()), c.text);
        expectClockAsAnswered();
    }
}

// Both link types ask for host and port like TCP/IP and reach the same server; only the name in
// the title differs.
TEST_F(PanelRoadTest, GprsAndCraLinkConnectOverTcpAndNameTheirLinkInTheTitle)
{
    const int port = serveTcp();
    start();
    newInstallation("KX100", "2");
    struct Case {
        const char* label;
        const char* titlePart;
    } cases[] = {{"5 - GPRS", " - GPRS : Connected"}, {"6 - CRA LINK", " - Cra Link : Connected"}};
    for (const Case& c : cases) {
        {
            DialogScript dialogs;
            dialogs.choose(c.label).type("127.0.0.1").type(std::to_string(port));
            command(ID_MENU_CONFIGURE);
        }
        connect();
        EXPECT_NE(title().find(c.titlePart), std::string::npos) << title();
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        // Each round ends disconnected, so the next link type is configured and connected from a
        // closed state.
        command(ID_TOOL_DISCONNECT);
        EXPECT_FALSE(frame->isConnected());
    }
}

} // namespace
#endif
