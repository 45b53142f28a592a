// The first road a newcomer takes: `make run` opens the program folder's demo
// installation beside the simulator command, both as the demo script starts
// them (with the script itself, on a port the system chooses, the program
// replaced by a stand-in that tells what it was started with), and the whole
// of it is tried over TCP: connect as the demo stands, receive the main
// panel, change a code, send, verify, watch the state with the relays'
// names and the events, change the installer code and log in with it,
// disconnect, save and open it again.

#include "tests/gui/FrameFixture.h"

#include "app/MyFrame.h"
#include "controller/CGestor.h"
#include "model/CCodi.h"
#include "model/CFlashGrup.h"
#include "model/CGrup.h"
#include "model/CModel.h"
#include "panels/monitoring/CPanelEstat.h"
#include "panels/monitoring/CPanelEvents.h"
#include "panels/monitoring/CPanelGrafic.h"
#include "panels/programming/CPanelEdit.h"
#include "panels/programming/CPanelKeyPad.h"
#include "panels/toolkit/Text1252.h"

#if defined(KESTRIN_HAVE_PANELSIM) && defined(KESTRIN_PANELSIM_COMMAND)
#include "tests/panelsim/DemoScript.h"

#include <wx/checklst.h>
#include <wx/listctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DemoRoadTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The build puts the demo beside the program, as it does config.xml.
        fs::copy_file(fs::path(KESTRIN_DATA) / "demo.qvi", folder->file("demo.qvi"));
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        if (script) {
            EXPECT_TRUE(script->stop()) << script->lastError();
        }
        script.reset();
    }

    // A command whose success is told in one information box.
    void toldBy(wxWindowID id, const std::string& message)
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(id);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{message}) << gestor->getLastError();
    }

    // The script started as `SIM_ARGS=... make run` starts it, and the
    // program with what the script gave it.
    void startDemo(const std::string& simArgs)
    {
        script = std::make_unique<DemoScript>(folder->path());
        ASSERT_TRUE(script->start("0", simArgs)) << script->lastError();
        std::string opened = script->programArguments();
        ASSERT_FALSE(opened.empty()) << "the program was not started";
        opened.pop_back();
        start({opened});
    }

    std::unique_ptr<DemoScript> script;
};

TEST_F(DemoRoadTest, TheDemoPanelAnswersTheWholeRoadOverTcp)
{
    // The demo as the build puts it beside the program points at the port the
    // script's panel takes unless told otherwise.
    const std::string demo = readText(folder->file("demo.qvi"));
    const std::string runScript = readText(fs::path(KESTRIN_DATA) / ".." / "scripts" / "run.sh");
    std::smatch defaultPort;
    ASSERT_TRUE(std::regex_search(runScript, defaultPort, std::regex("SIM_PORT:-([0-9]+)")));
    EXPECT_NE(demo.find("<ipport>" + defaultPort[1].str() + "</ipport>"), std::string::npos);
    // Another program on this machine may hold that port: the panel is
    // started on one the system chooses, as SIM_PORT=0 asks.
    script = std::make_unique<DemoScript>(folder->path());
    ASSERT_TRUE(script->start("0")) << script->lastError();
    std::string opened = script->programArguments();
    ASSERT_FALSE(opened.empty()) << "the program was not started";
    opened.pop_back();

    start({opened});
    ASSERT_TRUE(frame->isInstallationOpen());
    CModel& main = gestor->installation.getMainComponent();
    EXPECT_EQ(gestor->installation.getDades().getTipusConexio(), 4);
    EXPECT_EQ(gestor->installation.getDades().getIpDest(), "127.0.0.1");
    EXPECT_EQ(gestor->installation.getDades().getIpPort(), script->port());
    toldBy(ID_TOOL_CONNECT, "Connected");
    ASSERT_TRUE(frame->isConnected());

    // The whole main panel, the keypad with its bus address of its own too.
    select(main.getDescr());
    quietly(ID_TOOL_RECEIVE);
    select("Keypad");
    EXPECT_EQ(shown("Backlight level"), "005");

    type("Backlight level", "7");
    quietly(ID_TOOL_SEND);
    toldBy(ID_TOOL_VERIFY, "All values verified correctly");

    select("State");
    ASSERT_NE(frame->getPanelEdit()->getEstatPanel(), nullptr);
    quietly(ID_TOOL_RECEIVE);
    EXPECT_EQ(main.getState().getEventPointer(), 6) << "the demo panel's six events";
    // Outputs, then relays, each by its name (as received: the panel keeps
    // names in sixteen places).
    wxCheckListBox* outputs = frame->getPanelEdit()->getEstatPanel()->getOutputList();
    ASSERT_EQ(outputs->GetCount(), 6u);
    EXPECT_EQ(toStd(outputs->GetString(4)), "Door strike     : Disabled");
    EXPECT_EQ(toStd(outputs->GetString(5)), "Heating         : Disabled");

    select("Graphic");
    CPanelGrafic* graphic = frame->getPanelEdit()->getGraficPanel();
    ASSERT_NE(graphic, nullptr);
    {
        DialogScript dialogs;
        dialogs.press(wxID_CANCEL);
        wxCommandEvent assign(wxEVT_MENU, CPanelGrafic::RelayToolId);
        graphic->GetEventHandler()->ProcessEvent(assign);
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].choices, (std::vector<std::string>{"Door strike     ", "Heating         "}));
    }

    select("Events");
    CPanelEvents* events = frame->getPanelEdit()->getEventsPanel();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->getList()->GetItemCount(), 0);
    quietly(ID_TOOL_RECEIVE);
    events = frame->getPanelEdit()->getEventsPanel();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->getList()->GetItemCount(), 6);

    // A new installer code sent and verified is the one the panel asks for
    // from then on.
    select("System");
    type("Installer code", "5678");
    quietly(ID_TOOL_SEND);
    toldBy(ID_TOOL_VERIFY, "All values verified correctly");
    toldBy(ID_TOOL_DISCONNECT, "Connection closed");
    toldBy(ID_TOOL_CONNECT, "Connected");
    ASSERT_TRUE(frame->isConnected());
    toldBy(ID_TOOL_DISCONNECT, "Connection closed");
    type("Installer code", "1234");
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_TOOL_CONNECT);
        EXPECT_EQ(dialogs.messages(),
                  std::vector<std::string>{"Connection not accepted.\n Maybe the installator code is incorrect.\n"});
    }
    EXPECT_FALSE(frame->isConnected());
    type("Installer code", "5678");

    EXPECT_FALSE(frame->isConnected());
    toldBy(ID_TOOL_SAVE, "Installation saved succesfully");
    quietly(ID_TOOL_CLOSE);
    ASSERT_FALSE(frame->isInstallationOpen());

    quietly(ID_RECENT_1);
    ASSERT_TRUE(frame->isInstallationOpen());
    select("Keypad");
    EXPECT_EQ(shown("Backlight level"), "7");
    EXPECT_EQ(gestor->installation.getMainComponent().getEvents().getCount(), 6);
}

TEST_F(DemoRoadTest, TheDemoPanelKeepsWhatWasSentUntilTheNextRun)
{
    script = std::make_unique<DemoScript>(folder->path());
    ASSERT_TRUE(script->start("0")) << script->lastError();
    std::string opened = script->programArguments();
    opened.pop_back();
    start({opened});
    toldBy(ID_TOOL_CONNECT, "Connected");
    select("Zones", "Alias");
    type("Zone 1", "Hall");
    quietly(ID_TOOL_SEND);
    toldBy(ID_TOOL_SAVE, "Installation saved succesfully");
    toldBy(ID_TOOL_DISCONNECT, "Connection closed");
    quietly(ID_TOOL_CLOSE);

    // The program quits and the script with it; the next `make run`.
    ASSERT_TRUE(script->stop()) << script->lastError();
    ASSERT_TRUE(script->start("0")) << script->lastError();
    quietly(ID_RECENT_1);
    ASSERT_TRUE(frame->isInstallationOpen());
    EXPECT_EQ(gestor->installation.getDades().getIpPort(), script->port());
    toldBy(ID_TOOL_CONNECT, "Connected");
    select("Zones", "Alias");
    toldBy(ID_TOOL_VERIFY, "All values verified correctly");
}

// Every code of a group tree that has a keypad address, with the bus
// address the installer types for it in the keypad bar: that of the nearest
// group with one of its own, else the bar's preset.
void keypadCodes(const CGrup& group, const std::string& bus, std::vector<std::pair<CCodi*, std::string>>& codes)
{
    const std::string here = group.hasBusDir() ? group.getBusDir() : bus;
    for (int i = 0; i < group.getCodeCount(); ++i)
        if (!group.getCode(i)->getKpAddress().empty())
            codes.emplace_back(group.getCode(i), here);
    for (int i = 0; i < group.getSubgroupCount(); ++i)
        keypadCodes(*group.getSubgroup(i), here, codes);
}

// A demo panel started afresh (no memory file yet) holds what the shipped
// demo holds: every group and flash table of the main panel verifies. The
// keypad bar reads every keypad address the model lists, at the bus address
// it offers (or the group's own), as the demo holds the code.
TEST_F(DemoRoadTest, AFreshDemoPanelHoldsTheShippedDemoAndAnswersEveryKeypadAddress)
{
    ASSERT_FALSE(fs::exists(folder->file("demo-panel.memory")));
    ASSERT_NO_FATAL_FAILURE(startDemo(""));
    toldBy(ID_TOOL_CONNECT, "Connected");
    CModel& main = gestor->installation.getMainComponent();
    const CGrup& root = main.getRootGroup();
    for (int i = 0; i < root.getSubgroupCount(); ++i) {
        const CGrup* group = root.getSubgroup(i);
        if (group->isNoRecv())
            continue;
        SCOPED_TRACE(group->getDescr());
        select(group->getDescr(), main.getDescr());
        toldBy(ID_TOOL_VERIFY, "All values verified correctly");
    }
    for (int i = 0; i < main.getFlashGroupCount(); ++i) {
        const CFlashGrup* table = main.getFlashGroup(i);
        if (table->getKind() != CFlashGrup::KindTable)
            continue;
        SCOPED_TRACE(table->getDescr());
        select(table->getDescr(), main.getDescr());
        toldBy(ID_TOOL_VERIFY, "All values verified correctly");
    }

    toggleTool(ID_TOOL_KEYPAD, true);
    CPanelKeyPad* bar = frame->getKeyPad();
    const wxString preset = bar->getBusField()->GetValue();
    std::vector<std::pair<CCodi*, std::string>> codes;
    keypadCodes(root, toStd(preset), codes);
    ASSERT_GT(codes.size(), 50u);
    for (const auto& [code, bus] : codes) {
        SCOPED_TRACE(code->getKpAddress() + " " + code->getDescr());
        bar->getBusField()->ChangeValue(toWx(bus));
        bar->getKpField()->ChangeValue(toWx(code->getKpAddress()));
        bar->getValueField()->ChangeValue(wxString());
        // A refusal would come as an error box: none is expected.
        DialogScript dialogs;
        wxCommandEvent receive(wxEVT_BUTTON, ID_KEYPAD_RECEIVE);
        receive.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(receive);
        // The bar shows the value in the form of the type the panel told
        // (a decimal with its leading zeros): its bytes are the demo's.
        CCodi& read = bar->getCodi();
        const int size = code->updateSize();
        ASSERT_EQ(read.updateSize(), size);
        const unsigned char* held = code->valueToBytes();
        const std::vector<unsigned char> expected(held, held + size);
        const unsigned char* shown = read.valueToBytes();
        EXPECT_EQ(std::vector<unsigned char>(shown, shown + size), expected)
            << toStd(bar->getValueField()->GetValue()) << " for " << code->getValue();
    }
}

// The demo panel's memory damaged (a disk that filled up, an edit by hand):
// the panel sets the file aside and starts afresh, with the installer code
// the demo holds, so the demo saved after its code was changed still
// connects. A memory file that reads keeps the code last sent.
TEST_F(DemoRoadTest, TheDemoConnectsWhenThePanelStartsAfreshFromADamagedMemory)
{
    ASSERT_NO_FATAL_FAILURE(startDemo(""));
    toldBy(ID_TOOL_CONNECT, "Connected");
    select("System");
    type("Installer code", "5678");
    quietly(ID_TOOL_SEND);
    toldBy(ID_TOOL_VERIFY, "All values verified correctly");
    toldBy(ID_TOOL_SAVE, "Installation saved succesfully");
    toldBy(ID_TOOL_DISCONNECT, "Connection closed");
    quietly(ID_TOOL_CLOSE);
    ASSERT_TRUE(script->stop()) << script->lastError();

    const std::string memory = folder->file("demo-panel.memory");
    const std::string kept = readText(memory);
    ASSERT_FALSE(kept.empty()) << "the panel kept no memory";
    struct Start {
        const char* what;
        std::string memory;
    } starts[] = {
        {"the memory as the panel kept it", kept},
        {"the memory cut short", kept.substr(0, kept.size() / 2)},
    };
    for (const Start& next : starts) {
        SCOPED_TRACE(next.what);
        std::ofstream(memory, std::ios::binary | std::ios::trunc) << next.memory;
        ASSERT_TRUE(script->start("0")) << script->lastError();
        quietly(ID_RECENT_1);
        ASSERT_TRUE(frame->isInstallationOpen());
        select("System");
        EXPECT_EQ(shown("Installer code"), "5678");
        toldBy(ID_TOOL_CONNECT, "Connected");
        toldBy(ID_TOOL_DISCONNECT, "Connection closed");
        quietly(ID_TOOL_CLOSE);
        ASSERT_TRUE(script->stop()) << script->lastError();
    }
    EXPECT_EQ(readText(memory + ".bad"), kept.substr(0, kept.size() / 2));
}

// The README's bad line shows itself to whoever tries it: the first Connect
// fails, and the next one connects to a panel that answers as usual.
TEST_F(DemoRoadTest, TheReadmesBadLineShowsItselfAtTheFirstConnect)
{
    const std::string readme = readText(fs::path(KESTRIN_DATA) / ".." / "README.md");
    std::smatch example;
    ASSERT_TRUE(std::regex_search(readme, example, std::regex("A bad line: `SIM_ARGS=\"([^\"]*)\" make run`")));
    ASSERT_NO_FATAL_FAILURE(startDemo(example[1].str()));
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(ID_TOOL_CONNECT);
        ASSERT_EQ(dialogs.seen().size(), 1u);
        EXPECT_EQ(dialogs.seen()[0].title, "Error");
        EXPECT_NE(dialogs.seen()[0].message.find("No response"), std::string::npos) << dialogs.seen()[0].message;
    }
    EXPECT_FALSE(frame->isConnected());
    toldBy(ID_TOOL_CONNECT, "Connected");
    ASSERT_TRUE(frame->isConnected());
    select("State");
    quietly(ID_TOOL_RECEIVE);
    EXPECT_TRUE(gestor->installation.getMainComponent().getState().isStatusReceived());
}

// `SIM_ARGS="--warnings 0,1,2,3,4,5,6,7" make run`: a panel with every
// warning set. At the size the window opens with, the state page lists them
// all where they can be read without scrolling: each text whole, inside the
// part of the page on show, none over another; and the zone list keeps room
// for its rows.
TEST_F(DemoRoadTest, EveryPanelWarningIsReadableOnTheStatePageAtTheWindowsFirstSize)
{
    ASSERT_NO_FATAL_FAILURE(startDemo("--warnings 0,1,2,3,4,5,6,7"));
    toldBy(ID_TOOL_CONNECT, "Connected");
    select("State");
    quietly(ID_TOOL_RECEIVE);
    flushEvents();

    CPanelEdit* editing = frame->getPanelEdit();
    CPanelEstat* page = editing->getEstatPanel();
    ASSERT_NE(page, nullptr);
    const wxRect onShow(editing->GetScreenPosition(), editing->GetClientSize());
    auto screenRect = [](const wxWindow* control) { return wxRect(control->GetScreenPosition(), control->GetSize()); };
    std::vector<wxRect> placed;
    for (int bit = 0; bit < CPanelEstat::WarningCount; ++bit) {
        SCOPED_TRACE(bit);
        const wxStaticText* text = page->getWarningText(bit);
        const wxStaticBitmap* icon = page->getWarningIcon(bit);
        ASSERT_TRUE(text->IsShownOnScreen());
        ASSERT_TRUE(icon->IsShownOnScreen());
        EXPECT_GE(text->GetSize().x, text->GetBestSize().x) << toStd(text->GetLabel()) << " cut short";
        EXPECT_GE(text->GetSize().y, text->GetBestSize().y) << toStd(text->GetLabel()) << " cut short";
        for (const wxRect& shown : {screenRect(text), screenRect(icon)}) {
            EXPECT_TRUE(onShow.Contains(shown)) << toStd(text->GetLabel()) << " out of sight";
            for (const wxRect& other : placed) {
                EXPECT_FALSE(other.Intersects(shown)) << toStd(text->GetLabel()) << " over another";
            }
            placed.push_back(shown);
        }
    }
    // Still a list: at least half of the panel's sixteen zones on show.
    wxListCtrl* zones = page->getZoneList();
    ASSERT_EQ(zones->GetItemCount(), 16);
    EXPECT_GE(zones->GetCountPerPage(), 8);
    EXPECT_TRUE(onShow.Contains(screenRect(zones)));
}

} // namespace
#endif
