// A few runs over a real loopback socket and a real pseudo-terminal with the
// real clock: the simulator serves in a thread of its own.

#include "tests/controller/PanelFixture.h"

#include "link/Frame.h"
#include "model/CGrup.h"
#include "platform/SystemClock.h"
#include "tools/panelsim/CSimPty.h"
#include "tools/panelsim/CSimTcpServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// The program's end of a connection to a port of this machine, or -1.
int clientSocketTo(int port)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::stoi(entry.path().filename().string());
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port)
            return fd;
    }
    return -1;
}

// Waits, bounded, until the socket's kernel holds at least count bytes.
bool waitUntilHeld(int socket, int count, int boundMs = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        int held = 0;
        ::ioctl(socket, FIONREAD, &held);
        if (held >= count)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        ::poll(nullptr, 0, 1);
    }
}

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

    // More waits on the line than one look takes and the link may keep: the
    // next look gives the connection up.
    const int socket = clientSocketTo(server.port());
    ASSERT_GE(socket, 0);
    ASSERT_TRUE(waitUntilHeld(socket, Frame::BufferSize + CLink::TcpHoldLimit + 1));
    gestor->onLinkTimer();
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
