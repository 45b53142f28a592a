/*
 * Drives a CLink through its setters, connect, send, receive and disconnect, with an in-memory
 * stream, a loopback socket or a pseudo-terminal at the far end. The fixture gives the link a
 * virtual clock and a log that ends in a text pane, so waits are measured as differences of
 * clock.slept() and log lines are compared as text. Settings come before connect, and a test
 * stream is set before the connect that is to use it. Tests on real sockets and terminals still
 * wait for the kernel in real time.
 */
#include "link/CLink.h"

#include "link/CLog.h"
#include "platform/IByteStream.h"
#include "platform/IEventPump.h"
#include "platform/IProgress.h"
#include "platform/VirtualClock.h"
#include "tests/link/TextPane.h"
#include "tests/link/LoopbackServer.h"
#include "tests/platform/PtyPair.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

// The far end of an in-process link: keeps what the link wrote, hands it
// what the test queued.
class RecordingStream : public IByteStream {
public:
    int write(const unsigned char* data, int count) override
    {
        // Runs before the bytes are stored, so a callback sees the port and the clock as they
        // stand at the moment the frame goes out.
        if (onWrite)
            onWrite();
        // A negative limit takes the whole write. With a limit of 3, a 5-byte frame stores 3 bytes
        // and returns 3, the short count that the link must notice.
        int taken = writeLimit >= 0 && writeLimit < count ? writeLimit : count;
        written.insert(written.end(), data, data + taken);
        return taken;
    }
    int read(unsigned char* data, int max) override
    {
        // Loss shows only once the queue is empty, so bytes that arrived before it are still
        // handed over. Without loss an empty queue reads as 0, which means nothing yet.
        if (incoming.empty())
            return lost ? -1 : 0;
        int n = 0;
        while (n < max && !incoming.empty()) {
            data[n++] = incoming.front();
            incoming.pop_front();
        }
        return n;
    }
    std::vector<unsigned char> written;
    std::deque<unsigned char> incoming;
    std::function<void()> onWrite;
    int writeLimit = -1;
    bool lost = false;
};

class CountingPump : public IEventPump {
public:
    void yield() override { ++yields; }
    int yields = 0;
};

class CancellingProgress : public IProgress {
public:
    // Returning false asks the link to stop. The call is recorded first, so a cancelled step still
    // appears in values and messages.
    bool update(int value, const std::string& message) override
    {
        values.push_back(value);
        messages.push_back(message);
        return !cancel;
    }
    std::vector<int> values;
    std::vector<std::string> messages;
    bool cancel = false;
};

class CLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pane.text_.clear();
        log.setTextCtrl(&pane);
        log.setClock(&clock);
        link.setLog(&log);
        link.setClock(&clock);
    }
    // The link of that type to the server, which takes the connection.
    void connectTo(LoopbackServer& server, int type = 4)
    {
        link.setType(type);
        link.setHost("127.0.0.1");
        link.setTcpPort(server.port());
        // An ASSERT in a helper leaves only the helper, so callers wrap connectTo in
        // ASSERT_NO_FATAL_FAILURE to stop as well. Connecting before accepting works on one thread
        // because the kernel completes the handshake for a listening socket.
        ASSERT_TRUE(link.connect());
        ASSERT_TRUE(server.accept());
    }
    // Sets the type along with the serial values, and is also used for TCP types, whose host and
    // port the caller then adds. COM port 7 matches the COM7 link that the pseudo-terminal test
    // creates.
    void serialSettings(int type)
    {
        link.setType(type);
        link.setBaudRate(9600);
        link.setDataBits(8);
        link.setStopBits(0);
        link.setParity(0);
        link.setComPort(7);
        link.setPhoneNumber("5551234");
    }

    // The link is handed pointers to the clock and the log, and the log one to the pane. Members
    // are destroyed in reverse order, so these must stay declared before link to outlive it.
    VirtualClock clock;
    TextPane pane;
    CLog log;
    CLink link;
};

// Has 0x51 at index 3, as ackWithQ below does. Code that looked at that byte alone would take both
// for a read request; the first byte, 0x16 against 0x06, tells them apart.
const unsigned char readRequest[] = {0x16, 0x12, 0x13, 0x51, 0xC0, 0x10, 0xFF, 0x01, 0x00, 0xB5, 0xE4};
// An ACK whose CRC high byte happens to be the read command.
const unsigned char ackWithQ[] = {0x06, 0x13, 0x12, 0x51, 0x7A};

} // namespace

TEST_F(CLinkTest, SettersAcceptTheirRangesOnly)
{
    EXPECT_EQ(link.getType(), 0);
    EXPECT_EQ(link.getBaudRate(), -1);
    for (int rate : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
        EXPECT_TRUE(link.setBaudRate(rate)) << rate;
    // A refused rate leaves the last accepted one in place, here 115200 from the end of the loop.
    EXPECT_FALSE(link.setBaudRate(600));
    EXPECT_FALSE(link.setBaudRate(-1));
    EXPECT_EQ(link.getBaudRate(), 115200);

    EXPECT_FALSE(link.setDataBits(0));
    EXPECT_FALSE(link.setDataBits(9));
    EXPECT_TRUE(link.setDataBits(7));
    EXPECT_EQ(link.getDataBits(), 7);
    EXPECT_TRUE(link.setStopBits(8));
    EXPECT_FALSE(link.setStopBits(9));
    EXPECT_EQ(link.getStopBits(), 8);
    EXPECT_TRUE(link.setComPort(0));
    EXPECT_FALSE(link.setComPort(-3));
    EXPECT_EQ(link.getComPort(), 0);
    // Parity has no range check in its setter: even -5 is taken and stored.
    EXPECT_TRUE(link.setParity(-5));
    EXPECT_EQ(link.getParity(), -5);
    // Only the low byte is kept, so 0x101 reads back as 1.
    EXPECT_TRUE(link.setCallback(0x101));
    EXPECT_EQ(link.getCallback(), 1);

    EXPECT_TRUE(link.setType(6));
    // Unlike the other setters, a refused type does not keep the old value: the 6 set just before
    // is replaced by -1.
    EXPECT_FALSE(link.setType(7));
    EXPECT_EQ(link.getType(), -1);
    EXPECT_FALSE(link.setType(0));
}

TEST_F(CLinkTest, WaitsFollowTheConnectionType)
{
    // Type 7 is refused and leaves the type at -1, so its row shows what a link without a valid
    // type gives: no reply or ACK wait, but still a poll step of 20.
    struct Case { int type, reply, ack, step; } cases[] = {
        {1, 2000, 500, 10}, {2, 2000, 500, 2}, {3, 5000, 3500, 20}, {4, 4000, 2000, 20},
        {5, 4000, 2000, 20}, {6, 4000, 2000, 20}, {7, 0, 0, 20},
    };
    for (const Case& c : cases) {
        link.setType(c.type);
        EXPECT_EQ(link.getReplyTimeout(), c.reply) << c.type;
        EXPECT_EQ(link.getAckTimeout(), c.ack) << c.type;
        EXPECT_EQ(link.getPollStep(), c.step) << c.type;
    }
    CLink fresh;
    EXPECT_EQ(fresh.getReplyTimeout(), 0);
    EXPECT_EQ(fresh.getPollStep(), 20);
}

TEST_F(CLinkTest, SettingsCheckNeedsWhatTheTypeUses)
{
    struct Case {
        int type;
        std::function<void(CLink&)> change;
        bool ok;
    } cases[] = {
        {1, [](CLink&) {}, true},
        {1, [](CLink& l) { l.setPhoneNumber(""); }, true},
        {2, [](CLink&) {}, true},
        {3, [](CLink& l) { l.setPhoneNumber(""); }, false},
        {4, [](CLink& l) { l.setHost("panel.example"); l.setTcpPort(0); }, false},
        {5, [](CLink& l) { l.setHost(""); l.setTcpPort(2000); }, false},
        {6, [](CLink& l) { l.setHost("10.0.0.1"); l.setTcpPort(2000); }, true},
        {7, [](CLink&) {}, false},
    };
    for (const Case& c : cases) {
        CLink fresh;
        fresh.setType(c.type);
        fresh.setBaudRate(9600);
        fresh.setDataBits(8);
        fresh.setStopBits(0);
        fresh.setParity(0);
        fresh.setComPort(1);
        fresh.setPhoneNumber("123");
        // Runs after the full set of serial values, so each case spoils or adds only what it
        // names. An empty phone number fails type 3 but not type 1, and a TCP type needs both a
        // host and a port other than 0.
        c.change(fresh);
        EXPECT_EQ(fresh.checkSettings(), c.ok) << c.type;
        // A failed check is told by the return value alone; it sets no error text.
        EXPECT_EQ(fresh.getLastError(), "");
    }
    // Everything a local link needs except parity, which stays at its unset value. Parity 0 counts
    // as set, so callers must set it explicitly.
    CLink noParity;
    noParity.setType(1);
    noParity.setBaudRate(9600);
    noParity.setDataBits(8);
    noParity.setStopBits(0);
    noParity.setComPort(1);
    EXPECT_FALSE(noParity.checkSettings());
}

TEST_F(CLinkTest, SettingsLineGoesToTheLogWhateverTheHost)
{
    // The refused type makes connect fail, yet the settings line has been logged by then. Unset
    // numbers print as -1, the host as nothing and the TCP port as 0.
    link.setType(7);
    EXPECT_FALSE(link.connect());
    EXPECT_EQ(pane.text_, "[00:00:00] Baud: -1, Port com: -1, bits data: -1, bits stop: -1 paritat: -1 IP:  port: 0\n\n");

    pane.text_.clear();
    // Far longer than a fixed line buffer would be likely to hold: the host must come out uncut,
    // with the port still behind it.
    std::string host(5000, 'h');
    serialSettings(4);
    link.setHost(host);
    link.setTcpPort(1001);
    link.checkSettings();
    EXPECT_EQ(pane.text_, "[00:00:00] Baud: 9600, Port com: 7, bits data: 8, bits stop: 0 paritat: 0 IP: " + host +
                              " port: 1001\n\n");
}

TEST_F(CLinkTest, TransmitTimeCountsEveryBitOfTheFrame)
{
    serialSettings(1);
    // With 8 data bits and 0 stop bits a byte counts 8 * 1000 + 1000 = 9000. One byte is added to
    // the 10, so 9000 * 11 / 9600 = 10 in whole numbers, and 1 more gives 11.
    EXPECT_EQ(link.transmitTime(10), 11);
    link.setBaudRate(1200);
    link.setStopBits(2);
    // (8 + 2) * 1000 + 1000 = 11000 per byte, 6 bytes.
    EXPECT_EQ(link.transmitTime(5), 11000 * 6 / 1200 + 1);
}

TEST_F(CLinkTest, ReadRequestWaitsBeforeItGoesOut)
{
    RecordingStream stream;
    // With a test stream both the serial and the TCP type connect without a device or a server.
    // The one stream serves both rounds, which is why the expected bytes hold the two frames
    // twice.
    link.setTestStream(&stream);
    for (int type : {1, 4}) {
        serialSettings(type);
        link.setHost("127.0.0.1");
        link.setTcpPort(1);
        ASSERT_TRUE(link.connect());
        bool serial = type == 1;
        int64_t start = clock.slept();
        ASSERT_TRUE(link.send(readRequest, sizeof readRequest));
        // For the serial type this is 100 + 12 = 112 ms: the pause before a read request plus the
        // transmit time of 11 bytes. TCP has the pause alone.
        EXPECT_EQ(clock.slept() - start, 100 + (serial ? link.transmitTime(11) : 0)) << type;
        start = clock.slept();
        // The 0x51 in this frame is part of its CRC, so the 100 ms pause must not appear: serial
        // sleeps only its transmit time of 6 ms and TCP not at all.
        ASSERT_TRUE(link.send(ackWithQ, sizeof ackWithQ));
        EXPECT_EQ(clock.slept() - start, serial ? link.transmitTime(5) : 0) << type;
        EXPECT_TRUE(link.disconnect());
    }
    std::vector<unsigned char> expected;
    for (int i = 0; i < 2; ++i) {
        expected.insert(expected.end(), readRequest, readRequest + sizeof readRequest);
        expected.insert(expected.end(), ackWithQ, ackWithQ + sizeof ackWithQ);
    }
    EXPECT_EQ(stream.written, expected);
}

TEST_F(CLinkTest, ModemFramesRaiseRtsWhileTheyGoOut)
{
    struct Case { int type, rtsAfter; } cases[] = {{2, 0}, {3, 2}};
    for (const Case& c : cases) {
        CLink modem;
        VirtualClock modemClock;
        RecordingStream stream;
        modem.setClock(&modemClock);
        modem.setTestStream(&stream);
        modem.setType(c.type);
        // The port is opened directly rather than by connect, because a closed port refuses to
        // change RTS. The link still needs its own baud rate, data bits and stop bits below to
        // work out the transmit time.
        ASSERT_TRUE(modem.portCom().open(1, 9600, 8, 0, 0));
        int rtsDuringWrite = -1;
        int64_t sleptBeforeWrite = -1;
        // Samples RTS and the slept time from inside the write, the only moment that shows RTS was
        // already up and the 35 ms already spent before the first byte.
        stream.onWrite = [&] {
            rtsDuringWrite = modem.portCom().getRtsState();
            sleptBeforeWrite = modemClock.slept();
        };
        modem.setBaudRate(9600);
        modem.setDataBits(8);
        modem.setStopBits(0);
        ASSERT_TRUE(modem.send(ackWithQ, sizeof ackWithQ));
        EXPECT_EQ(rtsDuringWrite, 1) << c.type;
        EXPECT_EQ(sleptBeforeWrite, 35) << c.type;
        // The transmit time is slept after the write, on top of the 35 ms. RTS then ends at 0 for
        // type 2 and at 2 for type 3, as CPortCom gives for mode 0.
        EXPECT_EQ(modemClock.slept(), 35 + modem.transmitTime(5)) << c.type;
        EXPECT_EQ(modem.portCom().getRtsState(), c.rtsAfter) << c.type;
    }
}

TEST_F(CLinkTest, SerialFrameNotTakenWholeIsASendingError)
{
    RecordingStream stream;
    stream.writeLimit = 3;
    link.setTestStream(&stream);
    serialSettings(1);
    ASSERT_TRUE(link.connect());
    int64_t start = clock.slept();
    EXPECT_FALSE(link.send(ackWithQ, sizeof ackWithQ));
    EXPECT_EQ(link.getLastError(), "Error sending data at serial port");
    // The transmit time is waited out even though only 3 of the 5 bytes were taken.
    EXPECT_EQ(clock.slept() - start, link.transmitTime(5));
}

TEST_F(CLinkTest, NoTransportForTypeNone)
{
    // The type is still 0 here. Receiving gives -1, as a lost line would, but no error text is
    // set, so the text cannot be used to tell that a call failed.
    unsigned char buffer[8];
    EXPECT_EQ(link.receive(buffer, sizeof buffer), -1);
    EXPECT_FALSE(link.send(readRequest, sizeof readRequest));
    EXPECT_FALSE(link.connect());
    EXPECT_TRUE(link.disconnect());
    EXPECT_EQ(link.getLastError(), "");
}

TEST_F(CLinkTest, LocalLinkOverAPseudoTerminal)
{
    PtyPair pty;
    char pattern[] = "/tmp/kestrin-link-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path folder = pattern;
    fs::create_symlink(pty.slavePath, folder / "COM7");
    link.portCom().setPortsFolder(folder.string());
    serialSettings(1);

    // No COM97 entry exists in the folder, so the open fails. The same link can then connect once
    // the port number is corrected.
    link.setComPort(97);
    EXPECT_FALSE(link.connect());
    EXPECT_EQ(link.getLastError(), "Can not open local port");
    EXPECT_FALSE(link.isConnected());

    link.setComPort(7);
    ASSERT_TRUE(link.connect());
    EXPECT_TRUE(link.connect());
    ASSERT_TRUE(link.send(readRequest, sizeof readRequest));
    EXPECT_EQ(pty.readMaster(sizeof readRequest),
              std::vector<unsigned char>(readRequest, readRequest + sizeof readRequest));
    ASSERT_TRUE(pty.writeMaster({0x06, 0x12, 0x13, 0x00, 0x00}));
    // Receive does not wait for bytes, so the test waits until all 5 are queued on the slave side;
    // otherwise it could get fewer, or 0.
    ASSERT_EQ(PtyPair::waitQueued(pty.slave, 5), 5);
    unsigned char buffer[16];
    EXPECT_EQ(link.receive(buffer, sizeof buffer), 5);
    EXPECT_EQ(link.receive(buffer, sizeof buffer), 0);

    EXPECT_TRUE(link.disconnect());
    EXPECT_FALSE(link.portCom().isOpen());
    EXPECT_TRUE(link.disconnect());
    fs::remove_all(folder);
}

TEST_F(CLinkTest, TcpConnectFailureKeepsTheSystemText)
{
    int port;
    {
        // The server lives only long enough to yield a port number. Once it is destroyed nothing
        // listens there, and the connect is refused at once.
        LoopbackServer gone;
        port = gone.port();
    }
    link.setType(4);
    link.setHost("127.0.0.1");
    link.setTcpPort(port);
    EXPECT_FALSE(link.connect());
    EXPECT_EQ(link.getLastError(), "Connection refused");
    EXPECT_FALSE(link.isConnected());
}

TEST_F(CLinkTest, TcpBytesBeyondTheBufferWaitForTheNextReceive)
{
    LoopbackServer server;
    link.setType(5);
    link.setHost("127.0.0.1");
    link.setTcpPort(server.port());
    int64_t start = clock.slept();
    ASSERT_TRUE(link.connect());
    // A TCP connect includes a 500 ms pause, spent on the link's clock and so not in real time.
    EXPECT_EQ(clock.slept() - start, 500);
    ASSERT_TRUE(server.accept());

    // The pattern repeats every 251 bytes, which does not divide 1024, so a chunk lost, doubled or
    // swapped would change the text: the second chunk starts with 1024 % 251 = 20, not 0.
    std::string bytes(3000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    ASSERT_TRUE(server.send(bytes));
    std::string got;
    unsigned char buffer[1024];
    for (int expected : {1024, 1024, 952, 0}) {
        int n = link.receive(buffer, sizeof buffer);
        ASSERT_EQ(n, expected);
        got.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    }
    EXPECT_EQ(got, bytes);

    // 300 bytes into 128: the third receive takes the last 44 of the
    // leftover and whatever new bytes fit behind them.
    ASSERT_TRUE(server.send(std::string(300, 'a')));
    EXPECT_EQ(link.receive(buffer, 128), 128);
    ASSERT_TRUE(server.send(std::string(100, 'b')));
    EXPECT_EQ(link.receive(buffer, 128), 128);
    EXPECT_EQ(link.receive(buffer, 128), 128);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 128), std::string(44, 'a') + std::string(84, 'b'));
    // Of the 100 new bytes, 84 filled the receive before, and the remaining 16 were held for this
    // one.
    EXPECT_EQ(link.receive(buffer, 128), 16);

    ASSERT_TRUE(link.send(readRequest, sizeof readRequest));
    EXPECT_EQ(server.receive(sizeof readRequest),
              std::string(reinterpret_cast<const char*>(readRequest), sizeof readRequest));
}

// A wrong host or port: a peer that sends far more than any panel. The link
// keeps at most its bound beyond what a receive takes, and gives up a line
// that brings more.
TEST_F(CLinkTest, TcpPeerThatFloodsTheLineIsALostConnectionAndNothingPilesUp)
{
    unsigned char buffer[128];
    const int max = sizeof buffer;
    // The two sides of the bound: what one receive hands out plus the limit is still accepted, and
    // one byte more ends the connection.
    for (int waiting : {max + CLink::TcpHoldLimit, max + CLink::TcpHoldLimit + 1}) {
        SCOPED_TRACE(waiting);
        LoopbackServer server;
        ASSERT_NO_FATAL_FAILURE(connectTo(server));
        // Every byte waits in the link's kernel when it next looks.
        ASSERT_TRUE(server.send(std::string(static_cast<size_t>(waiting), 'x')));
        const int result = link.receive(buffer, max);
        if (waiting == max + CLink::TcpHoldLimit) {
            EXPECT_EQ(result, max);
            EXPECT_EQ(link.getHeldBytes(), CLink::TcpHoldLimit);
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(link.getLastError(), "Too much data on the line: the host and port may not be a panel's");
            // Nothing is kept from an overrun, not even the part that would have fitted.
            EXPECT_EQ(link.getHeldBytes(), 0);
        }
        EXPECT_TRUE(link.disconnect());
    }
}

// The reason a flood gave for ending one connection belongs to it alone: a
// later connection of another type, should it be lost, has no such reason.
TEST_F(CLinkTest, AFloodsReasonEndsWithItsConnection)
{
    unsigned char buffer[128];
    {
        LoopbackServer server;
        ASSERT_NO_FATAL_FAILURE(connectTo(server));
        ASSERT_TRUE(server.send(std::string(sizeof buffer + CLink::TcpHoldLimit + 1, 'x')));
        ASSERT_EQ(link.receive(buffer, sizeof buffer), -1);
        ASSERT_TRUE(link.isOverrun());
        EXPECT_TRUE(link.disconnect());
    }
    RecordingStream stream;
    // Set only now, so that the flood above runs over a real socket and this connection over the
    // stream.
    link.setTestStream(&stream);
    serialSettings(1);
    ASSERT_TRUE(link.connect());
    EXPECT_FALSE(link.isOverrun());
}

TEST_F(CLinkTest, TcpPeerCloseIsALostConnection)
{
    LoopbackServer server;
    ASSERT_NO_FATAL_FAILURE(connectTo(server));
    ASSERT_TRUE(server.send(std::string(200, 'z')));
    server.closePeer();

    unsigned char buffer[128];
    EXPECT_EQ(link.receive(buffer, sizeof buffer), 128);
    // The bytes that came before the close are handed over first.
    EXPECT_EQ(link.receive(buffer, sizeof buffer), 72);
    int result = 0;
    // The close reaches the link in the kernel's own time, and until then receive gives 0. The
    // wait therefore uses the real clock, in 5 ms steps for at most 5 seconds; the virtual clock
    // would not let any time pass.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (result == 0 && std::chrono::steady_clock::now() < deadline) {
        result = link.receive(buffer, sizeof buffer);
        if (result == 0)
            ::poll(nullptr, 0, 5);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(link.getLastError(), "Error in connection socket");
    EXPECT_TRUE(link.disconnect());
    EXPECT_FALSE(link.isConnected());
}

TEST_F(CLinkTest, TcpTestStreamLossIsALostConnection)
{
    RecordingStream stream;
    link.setTestStream(&stream);
    link.setType(6);
    link.setHost("sim");
    link.setTcpPort(1);
    ASSERT_TRUE(link.connect());
    // Three bytes are queued ahead of the loss: reads of 2 give 2, then 1, and only then -1.
    stream.incoming = {1, 2, 3};
    stream.lost = true;
    unsigned char buffer[2];
    EXPECT_EQ(link.receive(buffer, 2), 2);
    EXPECT_EQ(link.receive(buffer, 2), 1);
    EXPECT_EQ(link.receive(buffer, 2), -1);
    EXPECT_EQ(link.getLastError(), "Error in connection socket");
}

TEST_F(CLinkTest, ProgressStepsCountAndCancelAborts)
{
    CountingPump pump;
    link.setEventPump(&pump);
    // With no progress set, both calls yield to the event pump instead and report no abort.
    EXPECT_TRUE(link.stepProgress("Dialing..."));
    EXPECT_FALSE(link.checkAbort());
    EXPECT_EQ(pump.yields, 2);

    CancellingProgress progress;
    int counter = 4;
    link.setProgress(&progress, &counter);
    // Only stepProgress advances the caller's counter, from 4 to 5. The checkAbort after it
    // reports the same 5 with an empty message.
    EXPECT_TRUE(link.stepProgress("Dialing..."));
    EXPECT_FALSE(link.checkAbort());
    EXPECT_EQ(counter, 5);
    EXPECT_EQ(progress.values, (std::vector<int>{5, 5}));
    EXPECT_EQ(progress.messages, (std::vector<std::string>{"Dialing...", ""}));
    progress.cancel = true;
    EXPECT_TRUE(link.checkAbort());
    EXPECT_EQ(link.getLastError(), "Aborted by user");
    // Still 2: once a progress is set, the pump is no longer called.
    EXPECT_EQ(pump.yields, 2);
}
