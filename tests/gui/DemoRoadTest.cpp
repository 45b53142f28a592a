// The first road a newcomer takes: `make run` opens the program folder's demo
// installation beside the simulator command started as the demo script
// starts it, and the whole of it is tried over TCP: connect, receive the main
// panel, change a code, send, verify, watch the state and the events,
// disconnect, save and open it again.

#include "tests/gui/FrameFixture.h"

#include "app/MyFrame.h"
#include "controller/CGestor.h"
#include "model/CModel.h"
#include "panels/monitoring/CPanelEstat.h"
#include "panels/monitoring/CPanelEvents.h"
#include "panels/programming/CPanelEdit.h"

#if defined(KESTRIN_HAVE_PANELSIM) && defined(KESTRIN_PANELSIM_COMMAND)
#include "tools/panelsim/CSimProcess.h"

#include <wx/listctrl.h>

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
        EXPECT_TRUE(simulator.stop()) << "the simulator ended before it was asked to";
    }

    // A command whose success is told in one information box.
    void toldBy(wxWindowID id, const std::string& message)
    {
        DialogScript dialogs;
        dialogs.press(wxID_OK);
        command(id);
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{message}) << gestor->getLastError();
    }

    CSimProcess simulator;
};

TEST_F(DemoRoadTest, TheDemoPanelAnswersTheWholeRoadOverTcp)
{
    // scripts/run.sh: the demo's TCP/IP settings point at the port the
    // simulator takes unless told otherwise.
    const std::string script = readText(fs::path(KESTRIN_DATA) / ".." / "scripts" / "run.sh");
    std::smatch defaultPort;
    ASSERT_TRUE(std::regex_search(script, defaultPort, std::regex("SIM_PORT:-([0-9]+)")));
    // Another program on this machine may hold that port: the simulator takes
    // a free one, and the newcomer's settings are changed to it as they would be.
    ASSERT_TRUE(simulator.start(KESTRIN_PANELSIM_COMMAND,
                                {"--model", folder->file("models/KX100-2.xml"), "--tcp", "127.0.0.1:0"}))
        << simulator.lastError();

    start({folder->file("demo.qvi")});
    ASSERT_TRUE(frame->isInstallationOpen());
    CModel& main = gestor->installation.getMainComponent();
    EXPECT_EQ(gestor->installation.getDades().getTipusConexio(), 4);
    EXPECT_EQ(gestor->installation.getDades().getIpDest(), "127.0.0.1");
    EXPECT_EQ(gestor->installation.getDades().getIpPort(), std::stoi(defaultPort[1].str()));
    {
        DialogScript dialogs;
        dialogs.choose("4 - TCP/IP").type("127.0.0.1").type(std::to_string(simulator.port()));
        command(ID_MENU_CONFIGURE);
    }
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

    select("Events");
    CPanelEvents* events = frame->getPanelEdit()->getEventsPanel();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->getList()->GetItemCount(), 0);
    quietly(ID_TOOL_RECEIVE);
    events = frame->getPanelEdit()->getEventsPanel();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->getList()->GetItemCount(), 6);

    toldBy(ID_TOOL_DISCONNECT, "Connection closed");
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

} // namespace
#endif
