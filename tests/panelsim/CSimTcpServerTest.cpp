// The simulated panel behind its TCP server, reached with plain sockets and
// the real clock; every wait is bounded by poll() with a generous limit.

#include "link/Frame.h"
#include "link/ProtocolCodes.h"
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/CSimTcpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

int connectTo(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until count bytes came, the peer closed (returns what came) or 5 s.
Bytes readBytes(int fd, size_t count)
{
    Bytes bytes;
    while (bytes.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            break;
        unsigned char buffer[64];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

Bytes ping()
{
    Bytes frame = {FrameStart::Fresh, 0x15, 0x93, CommandCode::Ping, 0, 0};
    Frame::sealCrc(frame.data(), static_cast<int>(frame.size()));
    return frame;
}

}  // namespace

TEST(CSimTcpServer, AnswersAndClosesTheConnectionWhenAsked)
{
    CPanelSim panel;
    CSimTcpServer server(panel);
    ASSERT_TRUE(server.start()) << server.lastError();
    ASSERT_GT(server.port(), 0);

    int fd = connectTo(server.port());
    ASSERT_GE(fd, 0);
    Bytes request = ping();
    ASSERT_EQ(static_cast<ssize_t>(request.size()), ::write(fd, request.data(), request.size()));
    Bytes ack = readBytes(fd, 5);
    ASSERT_EQ(5u, ack.size());
    EXPECT_EQ(FrameStart::Ack, ack[0]);

    // A closed line: the program sees its peer go.
    CPanelSim::Faults closed;
    closed.closed = true;
    panel.setFaults(closed);
    EXPECT_TRUE(readBytes(fd, 1).empty());
    ::close(fd);

    // The next connection is a fresh line.
    fd = connectTo(server.port());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(static_cast<ssize_t>(request.size()), ::write(fd, request.data(), request.size()));
    EXPECT_EQ(5u, readBytes(fd, 5).size());
    ::close(fd);
    server.stop();
    EXPECT_EQ(2u, panel.receivedCommands(CommandCode::Ping).size());
}
