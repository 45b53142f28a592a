// The protocol engine over real transports with the real clock: a TCP
// connection to the simulator on loopback and a pseudo-terminal. Each test
// is one short exchange; nothing depends on how fast the machine is beyond
// the engine's own waits.

#include "link/CLink.h"
#include "link/CProtocol.h"
#include "link/ProtocolCodes.h"
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/CSimPty.h"
#include "tools/panelsim/CSimTcpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Shared exchange for both transports: the caller passes a connected link and the panel behind it,
// and keeps ownership of both. It must return void because ASSERT_ macros leave by a plain return,
// which ends this helper but not the calling test.
void loginAndRead(CLink& link, CPanelSim& panel)
{
    CProtocol protocol;
    protocol.setLink(&link);
    protocol.start();
    ASSERT_TRUE(protocol.buildLogin("15", "1234", false));
    ASSERT_TRUE(protocol.send()) << protocol.getLastError();
    ASSERT_TRUE(protocol.waitReply(CommandCode::LoginReply)) << protocol.getLastError();
    int count = 0;
    EXPECT_EQ(1, protocol.getReplyData(count)[0]);

    // Stored straight into the simulator, bypassing the link, so the read below can only match if
    // the bytes travel back through the protocol.
    panel.writeEeprom(0x0200, {0xAB, 0xCD});
    std::string address = "0200";
    ASSERT_TRUE(protocol.buildRead("15", address, false, 2));
    ASSERT_TRUE(protocol.send()) << protocol.getLastError();
    ASSERT_TRUE(protocol.waitReply(CommandCode::DataEeprom)) << protocol.getLastError();
    const unsigned char* data = protocol.getReplyData(count);
    // The two requested bytes start at index 3 of the reply data: address 0x0200 is data[3] and
    // 0x0201 is data[4].
    EXPECT_EQ(0xAB, data[3]);
    EXPECT_EQ(0xCD, data[4]);
    protocol.stop();
}

}  // namespace

TEST(CProtocolTransport, LoginAndReadOverTcp)
{
    CPanelSim panel;
    CSimTcpServer server(panel);
    ASSERT_TRUE(server.start()) << server.lastError();
    CLink link;
    link.setType(ConnectionType::TCPIP);
    link.setHost("127.0.0.1");
    // The port is taken from the running server, so start() has to come first.
    link.setTcpPort(server.port());
    ASSERT_TRUE(link.connect()) << link.getLastError();
    loginAndRead(link, panel);
    EXPECT_TRUE(link.disconnect());
    // Exactly one login must have reached the panel; a repeated send would raise the count and
    // fail here.
    EXPECT_EQ(1u, panel.receivedCommands(CommandCode::Login).size());
}

TEST(CProtocolTransport, LoginAndReadOverAPseudoTerminal)
{
    CPanelSim panel;
    CSimPty pty(panel);
    ASSERT_TRUE(pty.open()) << pty.lastError();
    // The process id keeps test processes running at the same time out of each other's folder.
    std::string ports = testing::TempDir() + "kestrin-ports-" + std::to_string(::getpid());
    // The name has to agree with the link settings below: ports folder plus COM port 7 leads to
    // this entry.
    ASSERT_TRUE(pty.linkAs(ports + "/COM7")) << pty.lastError();

    CLink link;
    link.portCom().setPortsFolder(ports);
    link.setType(ConnectionType::Local);
    link.setBaudRate(9600);
    link.setDataBits(8);
    link.setStopBits(0);
    link.setParity(0);
    link.setComPort(7);
    ASSERT_TRUE(link.connect()) << link.getLastError();
    loginAndRead(link, panel);
    EXPECT_TRUE(link.disconnect());
    pty.close();
    std::filesystem::remove_all(ports);
}
