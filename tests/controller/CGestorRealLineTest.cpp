// A few runs over a real loopback socket and a real pseudo-terminal with the
// real clock: the simulator serves in a thread of its own.

#include "tests/controller/PanelFixture.h"

#include "model/CGrup.h"
#include "platform/SystemClock.h"
#include "tools/panelsim/CSimPty.h"
#include "tools/panelsim/CSimTcpServer.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

class CGestorRealLine : public PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        gestor->clock = &SystemClock::instance();
        gestor->log.setClock(&SystemClock::instance());
        gestor->initGui();
    }

    // Send, verify and receive a block group, then end the session.
    void exchange()
    {
        const TreeItemId holidays = tree.path({main().getDescr(), "Holiday schedule"});
        ASSERT_NE(holidays, NoTreeItem);
        ASSERT_TRUE(gestor->send(holidays)) << gestor->getLastError();
        ASSERT_TRUE(gestor->verify(holidays)) << gestor->getLastError();
        CGrup* group = gestor->treeIndex.getGroup(holidays);
        const std::string value = group->getCode(0)->getValue();
        group->getCode(0)->setValue("1212");
        ASSERT_TRUE(gestor->receive(holidays)) << gestor->getLastError();
        EXPECT_EQ(group->getCode(0)->getValue(), value);
        ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();
        EXPECT_FALSE(gestor->isConnected());
    }
};

TEST_F(CGestorRealLine, TalksToThePanelOverALoopbackSocket)
{
    CSimTcpServer server(panel);
    ASSERT_TRUE(server.start("127.0.0.1", 0)) << server.lastError();
    ASSERT_TRUE(gestor->setConnectionSettings(ConnectionType::TCPIP, 0, "", false, false, "127.0.0.1", server.port()));
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    exchange();
}

TEST_F(CGestorRealLine, AHostThatFloodsTheLineEndsTheConnectionWithItsReason)
{
    CSimTcpServer server(panel);
    ASSERT_TRUE(server.start("127.0.0.1", 0)) << server.lastError();
    ASSERT_TRUE(gestor->setConnectionSettings(ConnectionType::TCPIP, 0, "", false, false, "127.0.0.1", server.port()));
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    CPanelSim::Faults flood;
    flood.flood = true;
    panel.setFaults(flood);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (gestor->isConnected() && std::chrono::steady_clock::now() < deadline) {
        gestor->onLinkTimer();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(gestor->isConnected());
    EXPECT_EQ(gestor->getLastError(),
              "Connection lost\nToo much data on the line: the host and port may not be a panel's");
    EXPECT_FALSE(gestor->link.isConnected());
}

TEST_F(CGestorRealLine, TalksToThePanelOverAPseudoTerminal)
{
    CSimPty pty(panel);
    ASSERT_TRUE(pty.open()) << pty.lastError();
    std::filesystem::create_directory("ports");
    ASSERT_TRUE(pty.linkAs("ports/COM7")) << pty.lastError();
    configure(ConnectionType::Local);
    gestor->link.setTestStream(nullptr);
    ASSERT_TRUE(gestor->setConnectionSettings(ConnectionType::Local, 7, "", false, false, "", 0));
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    exchange();
}

} // namespace
