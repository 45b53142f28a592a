/*
 * Drives a SocketClient against a LoopbackServer over real descriptors and checks connecting,
 * sending, polling and closing from both ends. Tests that exchange bytes connect first, then call
 * server.accept(), then send; poll() answers with a byte count, 0 for nothing waiting, or -1 once
 * the connection is lost or closed. Socket::liveCount() is shared by all sockets, so it is
 * compared with a count taken at the start of the test, not with a fixed number.
 */
#include "link/SocketClient.h"
#include "tests/link/LoopbackServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

// Polls until something other than "nothing yet" comes, within a bound.
int pollUntilSomething(Socket& socket, std::string& out)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int result = 0;
    // A byte count and -1 both end the wait. At the deadline 0 is returned, so the caller's
    // expectation fails instead of the test hanging.
    while (result == 0 && std::chrono::steady_clock::now() < deadline) {
        result = socket.poll(out);
        if (result == 0)
            ::poll(nullptr, 0, 5);
    }
    return result;
}

} // namespace

TEST(Socket, ConnectFailureThrowsTheSystemTextAndLeavesNothingOpen)
{
    int port;
    {
        // The port belonged to a server that has just gone out of scope, so nothing listens there
        // and the connect is refused.
        LoopbackServer gone;
        port = gone.port();
    }
    int before = Socket::liveCount();
    try {
        SocketClient client("127.0.0.1", port);
        FAIL() << "connected to a closed port";
    } catch (const std::string& text) {
        EXPECT_EQ(text, "Connection refused");
    }
    EXPECT_EQ(Socket::liveCount(), before);
}

TEST(Socket, CopiesShareTheHandleUntilTheLastGoes)
{
    LoopbackServer server;
    int before = Socket::liveCount();
    auto client = std::make_unique<SocketClient>("127.0.0.1", server.port());
    ASSERT_TRUE(server.accept());
    {
        Socket copy(*client);
        // The count is of Socket objects, not descriptors: the copy adds one although both share a
        // handle.
        EXPECT_EQ(Socket::liveCount(), before + 2);
    }
    EXPECT_EQ(Socket::liveCount(), before + 1);
    // The explicit length of 10 carries the zero byte; a plain literal would stop after "still".
    client->sendText(std::string("still\0open", 10));
    EXPECT_EQ(server.receive(10), std::string("still\0open", 10));

    client.reset();
    EXPECT_EQ(Socket::liveCount(), before);
    EXPECT_EQ(server.receive(1), "");
}

TEST(Socket, ClosesItsDescriptorExactlyOnce)
{
    LoopbackServer server;
    auto client = std::make_unique<SocketClient>("127.0.0.1", server.port());
    EXPECT_EQ(client->close(), 0);
    // The freed number goes to the next descriptor opened; a second close of
    // the socket must leave that one alone.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_EQ(client->close(), -1);
    client.reset();
    // F_GETFD gives -1 for a closed descriptor, so this notices a stray close by the second
    // close() or by the destructor.
    EXPECT_NE(fcntl(pipeEnds[0], F_GETFD), -1);
    EXPECT_NE(fcntl(pipeEnds[1], F_GETFD), -1);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

TEST(Socket, PollTakesWhatWaitsWithoutBlocking)
{
    LoopbackServer server;
    SocketClient client("127.0.0.1", server.port());
    ASSERT_TRUE(server.accept());

    std::string out = "untouched";
    EXPECT_EQ(client.poll(out), 0);
    EXPECT_EQ(out, "untouched");

    std::string bytes(3000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(server.send(bytes));
    EXPECT_EQ(client.poll(out), 3000);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(client.poll(out), 0);
}

TEST(Socket, APollWithALimitLeavesTheRestWaiting)
{
    LoopbackServer server;
    SocketClient client("127.0.0.1", server.port());
    ASSERT_TRUE(server.accept());
    std::string bytes(3000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(server.send(bytes));
    std::string first;
    std::string rest;
    // The limit caps a single poll: 1100 bytes now, then the remaining 1900 although 5000 are
    // allowed.
    EXPECT_EQ(client.poll(first, 1100), 1100);
    EXPECT_EQ(client.poll(rest, 5000), 1900);
    EXPECT_EQ(first + rest, bytes);
}

TEST(Socket, PeerCloseIsALostConnection)
{
    LoopbackServer server;
    SocketClient client("127.0.0.1", server.port());
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.send("last"));
    server.closePeer();

    std::string out;
    EXPECT_EQ(client.poll(out), 4);
    EXPECT_EQ(out, "last");
    // Bytes sent before the close are delivered first; the loss may be seen a little later, hence
    // the wait.
    EXPECT_EQ(pollUntilSomething(client, out), -1);
    // Writing to the closed connection must not kill the program with SIGPIPE.
    for (int i = 0; i < 3; ++i)
        client.sendText("frame");
    EXPECT_EQ(client.poll(out), -1);
}

TEST(Socket, EmptyTextSendsNothing)
{
    LoopbackServer server;
    SocketClient client("127.0.0.1", server.port());
    ASSERT_TRUE(server.accept());
    client.sendText("");
    client.sendText("A");
    // Asks for one byte more than was sent, so a stray byte from the empty text would show.
    EXPECT_EQ(server.receive(2, 200), "A");
}

TEST(Socket, SelectOnAClosedSocketThrows)
{
    LoopbackServer server;
    SocketClient client("127.0.0.1", server.port());
    client.close();
    EXPECT_THROW(client.select(nullptr, 1), std::string);
    std::string out;
    EXPECT_EQ(client.poll(out), -1);
}
