// The window against the panel simulator on a real line, as far as the live
// state goes. A line that dies in the middle of a page's command: the window
// (title, tools, menus) says at once that the connection is closed, already
// while the error is shown, whichever page's command was running. The live
// pages show only what this connection's panel reported.

#include "tests/gui/FrameFixture.h"

#include "app/MyFrame.h"
#include "controller/CGestor.h"
#include "model/CEstat.h"
#include "model/CMapElement.h"
#include "model/CModel.h"
#include "panels/monitoring/CPanelEstat.h"
#include "panels/monitoring/CPanelGrafic.h"
#include "panels/monitoring/CPanelMapa.h"
#include "panels/monitoring/CPanelMesura.h"
#include "panels/monitoring/CPanelVR.h"
#include "panels/toolkit/Text1252.h"
#include "panels/programming/CPanelEdit.h"
#include "platform/IClock.h"
#include "platform/IEventPump.h"
#include "platform/SystemClock.h"
#include "tests/gui/CoverBars.h"

#ifdef KESTRIN_HAVE_PANELSIM
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/CSimTcpServer.h"
#include "tools/panelsim/SimModel.h"

#include "link/ProtocolCodes.h"

#include <wx/checklst.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Where the sample model's panel keeps its radio coverage code.
constexpr int CoverageRam = 0x0090;

constexpr int SampleEvents = 6;

const char* const ClosedTitle = "KX100 2 - New Installation - Connection closed - QV Kestrin";

class LiveLineTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        std::string error;
        ASSERT_TRUE(SimModel::load(panel, std::string(KESTRIN_DATA) + "/models/KX100-2.xml", 0, error, SampleEvents))
            << error;
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        if (server) {
            server->stop();
        }
        if (otherServer) {
            otherServer->stop();
        }
    }

    // A new KX100 2 installation set to reach the panel over TCP/IP, not
    // connected yet.
    void startOffline()
    {
        server = std::make_unique<CSimTcpServer>(panel);
        ASSERT_TRUE(server->start("127.0.0.1", 0)) << server->lastError();
        start();
        newInstallation("KX100", "2");
        ASSERT_TRUE(gestor->setConnectionSettings(4, 0, "", false, false, "127.0.0.1", server->port()));
    }

    // An output icon on the first map, for the panel's first output.
    CMapElement* placeOutputIcon()
    {
        auto element = std::make_unique<CMapElement>();
        element->setType(MapElementOutput);
        element->setPosition(10, 10);
        element->setMapNumber(0);
        element->setOutput(0);
        CMapElement* icon = element.get();
        gestor->installation.getMainComponent().getState().getGrafic().addElement(std::move(element));
        return icon;
    }

    void connect()
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_TOOL_CONNECT);
        ASSERT_TRUE(frame->isConnected()) << gestor->getLastError();
    }

    // A new KX100 2 installation connected over TCP/IP, its State > General
    // page shown with the coverage the panel reported in the title.
    void startOnStatePage()
    {
        ASSERT_NO_FATAL_FAILURE(startOffline());
        panel.writeRam(CoverageRam, {0x00, 0x00, 57});
        ASSERT_NO_FATAL_FAILURE(connect());
        select("General", "State");
        {
            DialogScript dialogs;
            command(ID_TOOL_RECEIVE);
            ASSERT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
        }
        ASSERT_EQ(title(), "KX100 2 - New Installation - TCP/IP : Connected - Cover : 57% - QV Kestrin");
    }

    void click(wxWindow* page, wxWindowID id)
    {
        wxWindow* button = page->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    // Runs the page's command with the line dying on the panel's side at
    // its request-th request; every box is answered with OK and the title
    // shown while each box is up is kept.
    std::vector<std::string> runWithLineDying(int request, const std::function<void()>& pageCommand)
    {
        CPanelSim::Faults faults;
        faults.closeAtRequest = request;
        panel.setFaults(faults);
        DialogScript dialogs;
        dialogs.any([this](wxDialog*) {
            titlesWhileShown.push_back(title());
            return static_cast<int>(wxID_OK);
        });
        pageCommand();
        boxes = dialogs.messages();
        return boxes;
    }

    void expectClosed()
    {
        EXPECT_FALSE(gestor->isConnected());
        EXPECT_FALSE(frame->isConnected());
        EXPECT_EQ(title(), ClosedTitle);
        EXPECT_TRUE(toolEnabled(ID_TOOL_CONNECT));
        EXPECT_TRUE(menuEnabled(ID_MENU_CONNECT));
        for (wxWindowID id : {ID_TOOL_RECEIVE, ID_TOOL_SEND, ID_TOOL_DISCONNECT}) {
            EXPECT_FALSE(toolEnabled(id)) << id;
        }
        EXPECT_FALSE(menuEnabled(ID_MENU_RECEIVE));
        ASSERT_EQ(titlesWhileShown.size(), 1u) << "one box for the one loss";
        EXPECT_EQ(titlesWhileShown[0], ClosedTitle) << "the window follows before the box is answered";
        EXPECT_EQ(boxes, std::vector<std::string>{"Connection lost"});
    }

    CPanelEstat* statePage() const { return frame->getPanelEdit()->getEstatPanel(); }

    // The zone, area and output texts of the State > General page.
    std::string zoneState(int row) const
    {
        wxListItem item;
        item.SetId(row);
        item.SetColumn(1);
        item.SetMask(wxLIST_MASK_TEXT);
        statePage()->getZoneList()->GetItem(item);
        return toStd(item.GetText());
    }
    // What an area or output row shows after the item's name.
    std::string areaRow(int row) const
    {
        return afterName(toStd(statePage()->getAreaList()->GetString(static_cast<unsigned>(row))),
                         statePage()->getAreaName(row));
    }
    std::string outputRow(int row) const
    {
        return afterName(toStd(statePage()->getOutputList()->GetString(static_cast<unsigned>(row))),
                         statePage()->getOutputName(row));
    }
    static std::string afterName(const std::string& text, const std::string& name)
    {
        return text.compare(0, name.size(), name) == 0 ? text.substr(name.size()) : "(not named) " + text;
    }
    // Zones 1 and 3, area 1 and output 1 as the State > General page shows them.
    std::vector<std::string> generalRows() const { return {zoneState(0), zoneState(2), areaRow(0), outputRow(0)}; }
    // The value shown beside the measure row with this description.
    std::string measureShown(const std::string& descr) const
    {
        std::string shown = "(no row)";
        std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
            for (wxWindow* child : window->GetChildren()) {
                if (auto* row = dynamic_cast<CPanelMesura*>(child)) {
                    if (row->getDescrLabel() && toStd(row->getDescrLabel()->GetLabel()) == descr)
                        shown = toStd(row->getValueLabel()->GetLabel());
                }
                walk(child);
            }
        };
        walk(frame->getPanelEdit());
        return shown;
    }

    CPanelSim panel;
    std::unique_ptr<CSimTcpServer> server;
    CPanelSim otherPanel;
    std::unique_ptr<CSimTcpServer> otherServer;
    std::vector<std::string> titlesWhileShown;
    std::vector<std::string> boxes;
};

// The State > General page's commands, each with its first frame lost.
struct PageCommand {
    const char* name;
    std::function<void(LiveLineTest&, CPanelEstat*)> prepare;
    wxWindowID button;
};

class LostLineStateCommandTest : public LiveLineTest, public ::testing::WithParamInterface<int> {
protected:
    static const PageCommand& pageCommand(int i)
    {
        static const PageCommand commands[] = {
            {"Arm", [](LiveLineTest&, CPanelEstat* page) { page->getAreaList()->Check(0); }, ID_STATE_AREAS_ARM},
            {"Bypass",
             [](LiveLineTest&, CPanelEstat* page) {
                 page->getZoneList()->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
             },
             ID_STATE_ZONES_BYPASS},
            {"Outputs", [](LiveLineTest&, CPanelEstat* page) { page->getOutputList()->Check(0); },
             ID_STATE_OUTPUTS_ENABLE},
            {"Relays",
             [](LiveLineTest&, CPanelEstat* page) {
                 page->getOutputList()->Check(page->getOutputList()->GetCount() - 1);
             },
             ID_STATE_OUTPUTS_DISABLE},
            {"Clock", [](LiveLineTest&, CPanelEstat*) {}, ID_STATE_SYNCHRONIZE},
        };
        return commands[i];
    }
};

TEST_P(LostLineStateCommandTest, WindowSaysClosedAtOnce)
{
    startOnStatePage();
    const PageCommand& c = pageCommand(GetParam());
    CPanelEstat* page = statePage();
    ASSERT_NE(page, nullptr);
    c.prepare(*this, page);
    runWithLineDying(1, [&] { click(page, c.button); });
    expectClosed();
}

std::string commandName(const ::testing::TestParamInfo<int>& info)
{
    const char* const names[] = {"Arm", "Bypass", "Outputs", "Relays", "Clock"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(LiveLineTest, LostLineStateCommandTest, ::testing::Range(0, 5), commandName);

// The map's pop-up commands run outside the window's commands as well.
TEST_F(LiveLineTest, MapPopUpCommandLeavesTheWindowClosed)
{
    startOnStatePage();
    select("Graphic", "State");
    CPanelGrafic* page = frame->getPanelEdit()->getGraficPanel();
    ASSERT_NE(page, nullptr);
    CPanelMapa* view = page->getMap(0);
    ASSERT_NE(view, nullptr);
    placeOutputIcon();
    view->rebuildElements();
    view->SetSize(400, 300);
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent mouse(type);
        mouse.SetPosition(wxPoint(15, 15));
        mouse.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(mouse);
    }
    ASSERT_NE(view->getSelected(), nullptr);
    runWithLineDying(1, [&] {
        wxCommandEvent menu(wxEVT_MENU, CPanelMapa::EnableId);
        menu.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(menu);
    });
    expectClosed();
}

// The event download reads the state first (state, clock, event pointer,
// coverage: four requests); the line dies on the first request for records.
TEST_F(LiveLineTest, EventDownloadCutOffSaysTheConnectionWasLost)
{
    startOnStatePage();
    select("Events");
    runWithLineDying(5, [&] { command(ID_TOOL_RECEIVE); });
    EXPECT_EQ(gestor->installation.getMainComponent().getEvents().getCount(), 0);
    expectClosed();
}

// ---- only what this connection's panel reported is shown as live ----

// Zone 3 bypassed, area 1 armed, in the panel's status block.
const CPanelSim::Bytes BypassedAndArmed{0, 0, 0, 0, 0x04, 0, 0x01, 0, 0, 0};

TEST_F(LiveLineTest, NothingReadShowsNoStateAndAPageOpenedWhileConnectedAsksAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startOffline());

    // Offline: nothing was read, nothing is shown as a state.
    select("General", "State");
    ASSERT_NE(statePage(), nullptr);
    EXPECT_EQ(generalRows(), (std::vector<std::string>{"", "", ":", ":"}));
    select("Analog data", "State");
    EXPECT_EQ(measureShown("Board temperature"), "");
    EXPECT_EQ(measureShown("Mains supply"), "");

    panel.setStatusBlock(BypassedAndArmed);
    panel.setOutputs({1, 0, 0});
    panel.setAnalog({0, 0, 0, 0, 0, 0, 0x80, 0xC0});
    ASSERT_NO_FATAL_FAILURE(connect());
    // Opened while connected: read at once, no refresh waited for.
    select("General", "State");
    EXPECT_EQ(generalRows(), (std::vector<std::string>{"ok", "Bypassed", ": Armed", ": Enabled"}));
    EXPECT_EQ(areaRow(1), ": Disarmed");
    EXPECT_EQ(outputRow(1), ": Disabled");
    select("Analog data", "State");
    EXPECT_NE(measureShown("Board temperature"), "");
    EXPECT_NE(measureShown("Board temperature"), "100.000000 C");
}

TEST_F(LiveLineTest, AnotherPanelReachedShowsNothingOfTheFirstOnesState)
{
    startOnStatePage();
    panel.setStatusBlock(BypassedAndArmed);
    panel.setOutputs({1, 0, 0});
    {
        DialogScript dialogs;
        command(ID_TOOL_RECEIVE);
        ASSERT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
    }
    ASSERT_EQ(zoneState(2), "Bypassed");
    ASSERT_EQ(outputRow(0), ": Enabled");
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_TOOL_DISCONNECT);
    }

    // The page shown is asked of the other panel at once: nothing of the
    // first panel's stands in for it, not until the first refresh either.
    std::string error;
    ASSERT_TRUE(SimModel::load(otherPanel, std::string(KESTRIN_DATA) + "/models/KX100-2.xml", 0, error)) << error;
    otherPanel.setStatusBlock({0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0});   // zone 1 in alarm
    otherServer = std::make_unique<CSimTcpServer>(otherPanel);
    ASSERT_TRUE(otherServer->start("127.0.0.1", 0)) << otherServer->lastError();
    ASSERT_TRUE(gestor->setConnectionSettings(4, 0, "", false, false, "127.0.0.1", otherServer->port()));
    ASSERT_NO_FATAL_FAILURE(connect());
    EXPECT_EQ(generalRows(), (std::vector<std::string>{"Alarm", "ok", ": Disarmed", ": Disabled"}));
}

TEST_F(LiveLineTest, ASavedFileReopenedOfflineShowsNothingAsLive)
{
    startOnStatePage();
    panel.setStatusBlock(BypassedAndArmed);
    {
        DialogScript dialogs;
        command(ID_TOOL_RECEIVE);
        ASSERT_TRUE(dialogs.seen().empty()) << gestor->getLastError();
    }
    ASSERT_EQ(areaRow(0), ": Armed");
    const std::string path = folder->file("shop.qvi");
    {
        DialogScript dialogs;
        dialogs.pickFile(path).press(wxID_OK);
        command(ID_TOOL_SAVE);
    }
    command(ID_TOOL_CLOSE);
    ASSERT_FALSE(frame->isConnected());
    command(ID_RECENT_1);
    ASSERT_TRUE(frame->isInstallationOpen());
    select("General", "State");
    EXPECT_EQ(generalRows(), (std::vector<std::string>{"", "", ":", ":"}));
    // What the file holds is kept, as it was stored.
    EXPECT_TRUE(gestor->installation.getMainComponent().getState().isZoneBypassed(2));
    EXPECT_EQ(gestor->installation.getMainComponent().getState().getAreaState(), 0x01);
}

// ---- once the connection ends nothing is shown as the panel's present state ----

// Three areas armed and the line cut right after the panel carried it out:
// none of them is shown "Disarmed" as the panel's state, nor any zone, the
// clock or the coverage.
TEST_F(LiveLineTest, AreasArmedAsTheLineWentShowNoStateAtAll)
{
    startOnStatePage();
    CPanelEstat* page = statePage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(areaRow(2), ": Disarmed");
    ASSERT_FALSE(toStd(page->getTimeText()->GetLabel()).empty());
    for (int area : {0, 1, 2}) {
        page->getAreaList()->Check(area);
    }
    runWithLineDying(1, [&] { click(page, ID_STATE_AREAS_ARM); });
    expectClosed();
    ASSERT_EQ(panel.statusBlock()[6] & 0x07, 0x07) << "the panel armed the three areas";

    page = statePage();
    ASSERT_NE(page, nullptr);
    for (int area : {0, 1, 2, 3}) {
        EXPECT_EQ(areaRow(area), ":") << area;
    }
    EXPECT_EQ(zoneState(0), "");
    EXPECT_EQ(outputRow(0), ":");
    EXPECT_EQ(toStd(page->getTimeText()->GetLabel()), "");
    EXPECT_EQ(toStd(page->getDateText()->GetLabel()), "");
    EXPECT_EQ(toStd(page->getCoverText()->GetLabel()), "");
    EXPECT_EQ(shownCoverBars(page), 0);
}

// After Disconnect every live page shows its items as before the first read:
// the page shown at once, the others as they are opened; the installation
// keeps the values.
TEST_F(LiveLineTest, AfterDisconnectNoLivePageShowsTheLastValuesAsPresent)
{
    ASSERT_NO_FATAL_FAILURE(startOffline());
    CMapElement* outputIcon = placeOutputIcon();
    panel.setStatusBlock(BypassedAndArmed);
    panel.setOutputs({1, 0, 0});
    panel.setAnalog({0, 0, 0, 0, 0, 0, 0x80, 0xC0});
    panel.setWireless({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    panel.writeRam(CoverageRam, {0x00, 0x00, 57});
    ASSERT_NO_FATAL_FAILURE(connect());
    select("State");
    quietly(ID_TOOL_RECEIVE);
    select("General", "State");
    ASSERT_EQ(generalRows(), (std::vector<std::string>{"ok", "Bypassed", ": Armed", ": Enabled"}));
    ASSERT_TRUE(outputIcon->isActive());
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_TOOL_DISCONNECT);
        ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"Connection closed"});
    }
    EXPECT_EQ(title(), ClosedTitle);

    // The page shown as the connection ended.
    EXPECT_EQ(generalRows(), (std::vector<std::string>{"", "", ":", ":"}));
    EXPECT_EQ(toStd(statePage()->getTimeText()->GetLabel()), "");
    EXPECT_EQ(toStd(statePage()->getCoverText()->GetLabel()), "");
    // The others, opened afterwards.
    select("Analog data", "State");
    EXPECT_EQ(measureShown("Board temperature"), "");
    EXPECT_EQ(measureShown("Mains supply"), "");
    select("Outputs", "State");
    EXPECT_EQ(measureShown("Output 1"), "");
    select("Wireless", "State");
    CPanelVR* wireless = frame->getPanelEdit()->getVRPanel();
    ASSERT_NE(wireless, nullptr);
    ASSERT_NE(wireless->getGrid(), nullptr);
    ASSERT_GT(wireless->getGrid()->GetNumberCols(), 0);
    EXPECT_EQ(toStd(wireless->getGrid()->GetCellValue(0, 0)), "");
    select("Graphic", "State");
    ASSERT_NE(frame->getPanelEdit()->getGraficPanel(), nullptr);
    EXPECT_FALSE(outputIcon->isReported());
    EXPECT_FALSE(outputIcon->isActive());

    // Kept for the file.
    const CEstat& state = gestor->installation.getMainComponent().getState();
    EXPECT_TRUE(state.isZoneBypassed(2));
    EXPECT_EQ(state.getAreaState(), 0x01);
}

// Settings chosen while connected are for the next Connect, and the dialog
// says so: the line in use goes on as it was opened, Receive works on it,
// and Disconnect ends the session on it and closes it.
TEST_F(LiveLineTest, ConfigureWhileConnectedKeepsTheLineInUseUntilItCloses)
{
    std::filesystem::create_directory(folder->file("ports"));
    std::filesystem::create_symlink("/dev/null", folder->file("ports/COM5"));
    startOnStatePage();
    const std::string connectedTitle = title();
    {
        DialogScript dialogs;
        dialogs.choose("1 - Local").choose("COM5");
        command(ID_MENU_CONFIGURE);
        ASSERT_EQ(dialogs.seen().size(), 2u);
        EXPECT_NE(dialogs.seen()[0].message.find("used from the next Connect"), std::string::npos)
            << dialogs.seen()[0].message;
    }
    EXPECT_EQ(gestor->installation.getDades().getTipusConexio(), 1);
    EXPECT_EQ(title(), connectedTitle);
    quietly(ID_TOOL_RECEIVE);
    EXPECT_EQ(title(), connectedTitle);
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_TOOL_DISCONNECT);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Connection closed"});
    }
    EXPECT_GE(panel.controlCount(ControlCode::EndSession), 1) << "the panel heard the end of the session";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server->closedByProgram() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(server->closedByProgram(), 1) << "waited 10 s for the program to close the line";
    EXPECT_EQ(title(), ClosedTitle);
}

// A line lost anywhere in Connect ends it as a failure: one error box with
// the loss, the window not connected while it shows and after, and never
// "Connected". The line closes right after the panel took the clock (2), or
// also the order to run it (3).
TEST_F(LiveLineTest, AConnectThatLosesItsLineIsAFailure)
{
    ASSERT_NO_FATAL_FAILURE(startOffline());
    for (int request : {2, 3}) {
        SCOPED_TRACE(request);
        CPanelSim::Faults faults;
        faults.closeAtRequest = request;
        panel.setFaults(faults);
        std::vector<std::string> titlesShown;
        {
            DialogScript dialogs;
            dialogs.any([this, &titlesShown](wxDialog*) {
                titlesShown.push_back(title());
                return static_cast<int>(wxID_OK);
            });
            command(ID_TOOL_CONNECT);
            // Ticks that come after it tell nothing more.
            for (int i = 0; i < 5; ++i) {
                wxTimerEvent tick(*frame->getLinkTimer());
                frame->GetEventHandler()->ProcessEvent(tick);
            }
            EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"Connection lost"});
        }
        EXPECT_EQ(titlesShown, std::vector<std::string>{ClosedTitle});
        EXPECT_FALSE(gestor->isConnected());
        EXPECT_FALSE(frame->isConnected());
        EXPECT_EQ(title(), ClosedTitle);
        EXPECT_TRUE(toolEnabled(ID_TOOL_CONNECT));
        EXPECT_FALSE(toolEnabled(ID_TOOL_DISCONNECT));
        EXPECT_FALSE(frame->getLinkTimer()->IsRunning());
        EXPECT_FALSE(frame->getPollTimer()->IsRunning());
    }
    // The panel itself is well: the next Connect goes through.
    panel.setFaults(CPanelSim::Faults());
    ASSERT_NO_FATAL_FAILURE(connect());
}

// The installer presses the window's close box at the first wait of a
// refresh (events are dispatched while it waits).
class CloseBoxDuringWait : public IEventPump {
public:
    CloseBoxDuringWait(MyFrame* frame, IEventPump* pump) : frame(frame), pump(pump) {}
    void yield() override
    {
        if (!pressed) {
            pressed = true;
            frame->Close(false);
        }
        pump->yield();
    }
    MyFrame* frame;
    IEventPump* pump;
    bool pressed = false;
};

// The close box pressed while the state page is refreshed is not lost: once
// the refresh ends, the close goes its usual way, its question included.
TEST_F(LiveLineTest, TheCloseBoxPressedDuringARefreshClosesOnceItEnds)
{
    ASSERT_NO_FATAL_FAILURE(startOnStatePage());
    // Nothing to save: the closing question is the one asked.
    gestor->installation.clearModified();
    CloseBoxDuringWait closeBox(frame, gestor->app);
    gestor->app = &closeBox;
    gestor->protocol.setEventPump(&closeBox);
    std::vector<bool> refreshRunning;
    DialogScript dialogs;
    dialogs.any([this, &refreshRunning](wxDialog*) {
        refreshRunning.push_back(gestor->busy);
        return static_cast<int>(wxID_NO);
    });
    wxTimerEvent tick(*frame->getPollTimer());
    frame->GetEventHandler()->ProcessEvent(tick);
    gestor->app = closeBox.pump;
    gestor->protocol.setEventPump(closeBox.pump);
    ASSERT_TRUE(closeBox.pressed) << "the refresh waited";
    EXPECT_TRUE(dialogs.seen().empty()) << "nothing while the refresh runs";
    EXPECT_TRUE(frame->isConnected());
    flushEvents();
    ASSERT_EQ(dialogs.seen().size(), 1u);
    EXPECT_EQ(dialogs.seen()[0].message, "Do you want to close Kestrin ?");
    EXPECT_EQ(refreshRunning, std::vector<bool>{false});
    // Answered No: the window stays, the connection closed as any close
    // closes it.
    EXPECT_FALSE(frame->IsBeingDeleted());
    EXPECT_FALSE(frame->isConnected());
    flushEvents();
    EXPECT_EQ(dialogs.seen().size(), 1u) << "asked once";
}

// Notes at each of the controller's own waits whether the busy cursor is
// up, and waits no time.
class BusyWitness : public IClock {
public:
    void sleep(int) override { busyAt.push_back(wxIsBusy()); }
    int64_t now() const override { return SystemClock::instance().now(); }
    std::tm localTime() const override { return SystemClock::instance().localTime(); }
    std::vector<bool> busyAt;
};

// Disconnect, and Close and Quit while connected, end the session with
// seconds of broadcasts and pauses: the busy cursor shows meanwhile, and is
// gone when the result or the next question shows.
TEST_F(LiveLineTest, EndingTheSessionShowsTheBusyCursorMeanwhile)
{
    server = std::make_unique<CSimTcpServer>(panel);
    ASSERT_TRUE(server->start("127.0.0.1", 0)) << server->lastError();
    start();
    // With nothing to save: Disconnect shows its result, Close nothing,
    // Quit its closing question (answered No: the window stays).
    const struct {
        const char* name;
        wxWindowID command;
        size_t boxes;
    } cases[] = {{"Disconnect", ID_TOOL_DISCONNECT, 1}, {"Close", ID_MENU_CLOSE, 0}, {"Quit", ID_MENU_QUIT, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!frame->isInstallationOpen()) {
            newInstallation("KX100", "2");
        }
        ASSERT_TRUE(gestor->setConnectionSettings(4, 0, "", false, false, "127.0.0.1", server->port()));
        ASSERT_NO_FATAL_FAILURE(connect());
        const int endsBefore = panel.controlCount(ControlCode::EndSession);
        BusyWitness witness;
        IClock* own = gestor->clock;
        gestor->clock = &witness;
        gestor->installation.clearModified();
        std::vector<bool> busyAtBoxes;
        {
            DialogScript dialogs;
            for (size_t i = 0; i < c.boxes; ++i) {
                dialogs.any([&busyAtBoxes](wxDialog*) {
                    busyAtBoxes.push_back(wxIsBusy());
                    return static_cast<int>(wxID_NO);
                });
            }
            command(c.command);
        }
        gestor->clock = own;
        EXPECT_FALSE(frame->isConnected());
        EXPECT_GT(panel.controlCount(ControlCode::EndSession), endsBefore);
        ASSERT_FALSE(witness.busyAt.empty());
        EXPECT_EQ(witness.busyAt, std::vector<bool>(witness.busyAt.size(), true));
        EXPECT_EQ(busyAtBoxes, std::vector<bool>(c.boxes, false));
        EXPECT_FALSE(wxIsBusy());
    }
}

} // namespace
#endif
