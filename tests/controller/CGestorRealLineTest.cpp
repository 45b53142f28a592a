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
#include <ctime>
#include <filesystem>
#include <memory>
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

// The real clock, with the computer's date and time held where a test looks
// at them.
class HeldTimeClock : public IClock {
public:
    explicit HeldTimeClock(const std::tm& time) : time(time) {}
    void sleep(int milliseconds) override { SystemClock::instance().sleep(milliseconds); }
    int64_t now() const override { return SystemClock::instance().now(); }
    std::tm localTime() const override { return time; }

private:
    std::tm time;
};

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

    void connectThrough(CSimTcpServer& server)
    {
        ASSERT_TRUE(server.start("127.0.0.1", 0)) << server.lastError();
        ASSERT_TRUE(
            gestor->setConnectionSettings(ConnectionType::TCPIP, 0, "", false, false, "127.0.0.1", server.port()));
        ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    }
    // The local bus on the serial port COM7, which is the pseudo-terminal.
    void connectThrough(CSimPty& pty)
    {
        ASSERT_TRUE(pty.open()) << pty.lastError();
        std::filesystem::create_directory("ports");
        ASSERT_TRUE(pty.linkAs("ports/COM7")) << pty.lastError();
        configure(ConnectionType::Local);
        gestor->link.setTestStream(nullptr);
        ASSERT_TRUE(gestor->setConnectionSettings(ConnectionType::Local, 7, "", false, false, "", 0));
        ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    }

    // The site of a main panel and an expander on the bus, the expander's
    // options the last thing the installer looked at, the computer's clock
    // at 5 March 2026, 14:07:09.
    void selectTheExpander()
    {
        makeTwoComponentInstallation();
        panel.setBusAddress(static_cast<unsigned char>(hexToInt(main().getBusDir())));
        expanderIndex = panel.addComponent(ExpanderStation);
        panel.writeRam(RamAddress::DateTime, untouched, expanderIndex);
        heldTime = std::make_unique<HeldTimeClock>(localTime(2026, 3, 5, 14, 7, 9));
        gestor->clock = heldTime.get();
        CModel* expander = gestor->installation.getComponent(0);
        gestor->showItem(tree.path({expander->getDescr(), expander->getRootGroup().getSubgroup(0)->getDescr()}));
        ASSERT_EQ(gestor->currentComponent, expander);
    }
    // Connect set the main panel's clock and wrote nothing into the expander.
    void expectTheMainClockSet()
    {
        EXPECT_EQ(panel.readRam(RamAddress::DateTime, RamAddress::DateTimeCount, 0), (Bytes{14, 7, 9, 5, 3, 26}));
        const std::vector<Bytes> takes = frames(CommandCode::Control);
        ASSERT_EQ(takes.size(), 1u);
        EXPECT_EQ(takes[0][4], ControlCode::SetClock);
        EXPECT_EQ(destination(takes[0]), hexToInt(main().getBusDir()));
        EXPECT_EQ(panel.readRam(RamAddress::DateTime, RamAddress::DateTimeCount, expanderIndex), untouched);
        for (const CPanelSim::Received& received : panel.received())
            EXPECT_NE(destination(received.bytes), ExpanderStation) << "a frame went to the expander";
    }

    static constexpr unsigned char ExpanderStation = 0x10;
    const Bytes untouched = Bytes(RamAddress::DateTimeCount, 0xEE);
    int expanderIndex = -1;
    std::unique_ptr<HeldTimeClock> heldTime;
};

TEST_F(CGestorRealLine, TalksToThePanelOverALoopbackSocket)
{
    CSimTcpServer server(panel);
    ASSERT_NO_FATAL_FAILURE(connectThrough(server));
    exchange();
}

TEST_F(CGestorRealLine, ConnectOverALoopbackSocketSetsTheMainPanelsClockWhateverIsSelected)
{
    ASSERT_NO_FATAL_FAILURE(selectTheExpander());
    CSimTcpServer server(panel);
    ASSERT_NO_FATAL_FAILURE(connectThrough(server));
    expectTheMainClockSet();
    ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();
}

TEST_F(CGestorRealLine, AHostThatFloodsTheLineEndsTheConnectionWithItsReason)
{
    CSimTcpServer server(panel);
    ASSERT_NO_FATAL_FAILURE(connectThrough(server));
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
    ASSERT_NO_FATAL_FAILURE(connectThrough(pty));
    exchange();
}

TEST_F(CGestorRealLine, ConnectOverAPseudoTerminalSetsTheMainPanelsClockWhateverIsSelected)
{
    ASSERT_NO_FATAL_FAILURE(selectTheExpander());
    CSimPty pty(panel);
    ASSERT_NO_FATAL_FAILURE(connectThrough(pty));
    expectTheMainClockSet();
    ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();
}

} // namespace
