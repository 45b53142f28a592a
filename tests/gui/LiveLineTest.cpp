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
#include "panels/toolkit/Text1252.h"
#include "panels/programming/CPanelEdit.h"

#ifdef KESTRIN_HAVE_PANELSIM
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/CSimTcpServer.h"
#include "tools/panelsim/SimModel.h"

#include <wx/checklst.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <functional>
#include <memory>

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

    // A new KX100 2 installation connected over TCP/IP, its State > General
    // page shown with the coverage the panel reported in the title.
    void startOnStatePage()
    {
        server = std::make_unique<CSimTcpServer>(panel);
        ASSERT_TRUE(server->start("127.0.0.1", 0)) << server->lastError();
        start();
        newInstallation("KX100", "2");
        ASSERT_TRUE(gestor->setConnectionSettings(4, 0, "", false, false, "127.0.0.1", server->port()));
        panel.writeRam(CoverageRam, {0x00, 0x00, 57});
        {
            DialogScript dialogs;
            dialogs.press(wxID_OK);
            command(ID_TOOL_CONNECT);
            ASSERT_TRUE(frame->isConnected()) << gestor->getLastError();
        }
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
    CEstat& state = gestor->installation.getMainComponent().getState();
    auto element = std::make_unique<CMapElement>();
    element->setType(MapElementOutput);
    element->setPosition(10, 10);
    element->setMapNumber(0);
    element->setOutput(0);
    state.getGrafic().addElement(std::move(element));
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
    server = std::make_unique<CSimTcpServer>(panel);
    ASSERT_TRUE(server->start("127.0.0.1", 0)) << server->lastError();
    start();
    newInstallation("KX100", "2");
    ASSERT_TRUE(gestor->setConnectionSettings(4, 0, "", false, false, "127.0.0.1", server->port()));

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
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_TOOL_CONNECT);
        ASSERT_TRUE(frame->isConnected()) << gestor->getLastError();
    }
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
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_TOOL_CONNECT);
        ASSERT_TRUE(frame->isConnected()) << gestor->getLastError();
    }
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

} // namespace
#endif
