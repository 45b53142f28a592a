/*
 * Starts a simulated panel's TCP server before the program and stops it after the base fixture's
 * teardown, so the program has a peer to talk to throughout.
 */
#include "tests/gui/ConnectedFrameTest.h"

#ifdef KESTRIN_HAVE_PANELSIM
#include "app/MyFrame.h"
#include "controller/CGestor.h"
#include "tools/panelsim/SimModel.h"


void ConnectedFrameTest::SetUp()
{
    FrameTest::SetUp();
    std::string error;
    ASSERT_TRUE(SimModel::load(panel, std::string(KESTRIN_DATA) + "/models/KX100-2.xml", 0, error)) << error;
    server = std::make_unique<CSimTcpServer>(panel);
    ASSERT_TRUE(server->start("127.0.0.1", 0)) << server->lastError();
    const std::vector<std::string> args = programArguments();
    start(args);
    if (args.empty())
        newInstallation("KX100", "2");
    // Port 0 above had the system pick a free port, so the real one is read back here.
    ASSERT_TRUE(gestor->setConnectionSettings(4, 0, "", false, false, "127.0.0.1", server->port()));
    DialogScript dialogs;
    dialogs.press(wxID_OK);
    command(ID_TOOL_CONNECT);
    ASSERT_EQ(dialogs.messages(), std::vector<std::string>{"Connected"}) << gestor->getLastError();
    panel.clearReceived();
}

void ConnectedFrameTest::TearDown()
{
    FrameTest::TearDown();
    server->stop();
}
#endif
