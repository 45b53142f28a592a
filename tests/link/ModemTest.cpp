/*
 * Drives the link through dialling, hanging up and being called back, against modems that are
 * played by the tests. A test scripts the answers, calls connect(), requestCallback() or
 * waitCallback(), and then compares the command lines the modem got, the error text, the dialog
 * steps and the state of the port. A command without a script is answered with OK, while an empty
 * script means silence. Waits run on a virtual clock, so delays of many seconds cost no real time
 * and can be checked exactly. The last test swaps the scripted stream for a pseudo-terminal, so
 * that the real port code runs too.
 */
#include "link/CLink.h"

#include "link/CLog.h"
#include "platform/IByteStream.h"
#include "platform/IProgress.h"
#include "platform/VirtualClock.h"
#include "tests/link/TextPane.h"
#include "tests/platform/PtyPair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdlib.h>

namespace {

// The link's built-in initialisation string. It is also the key under which tests script its
// answer, so it must match what the link sends to the letter, or the modem falls back to a plain
// OK.
const std::string Init = "ATE0V1K0C0Y0B6S10=255S99=44S120=2S13=16S0=0";
const std::string Ok = "\r\nOK\r\n";

// A modem that answers each command line after a scripted delay, in the
// link's virtual time.
class ScriptedModem : public IByteStream {
public:
    // The delay is in virtual milliseconds from the moment the carriage return of the command
    // arrives.
    struct Reply {
        int delay;
        std::string text;
    };

    explicit ScriptedModem(VirtualClock& clock) : clock_(clock) {}

    // Collects bytes until a carriage return ends the line, so a command may arrive in several
    // writes. The carriage return itself is not recorded.
    int write(const unsigned char* data, int count) override
    {
        for (int i = 0; i < count; ++i) {
            if (data[i] != '\r') {
                line_ += static_cast<char>(data[i]);
                continue;
            }
            commands.push_back(line_);
            times.push_back(clock_.now());
            // Not found and found empty are different: the first answers OK at once, the second
            // sends nothing.
            auto found = replies.find(line_);
            if (found == replies.end())
                send(0, Ok);
            // Each reply keeps its own delay, counted from the same moment. With {0, OK} and
            // {4000, RING} the OK is there at once and the ring comes four seconds later.
            for (const Reply& reply : found == replies.end() ? std::vector<Reply>() : found->second)
                send(reply.delay, reply.text);
            line_.clear();
        }
        return count;
    }

    // Never waits: it hands over what is due by now, at most max bytes, and returns 0 when there
    // is nothing. What doesn't fit stays for the next call.
    int read(unsigned char* data, int max) override
    {
        // The map is sorted by due time, so the first entry is the earliest and the loop can stop
        // at the first one still to come.
        while (!pending_.empty() && pending_.begin()->first <= clock_.now()) {
            ready_ += pending_.begin()->second;
            pending_.erase(pending_.begin());
        }
        int n = std::min(max, static_cast<int>(ready_.size()));
        std::copy(ready_.begin(), ready_.begin() + n, data);
        ready_.erase(0, static_cast<size_t>(n));
        return n;
    }

    // Text the modem sends delay ms from now.
    void send(int delay, const std::string& text) { pending_.emplace(clock_.now() + delay, text); }

    std::map<std::string, std::vector<Reply>> replies;
    std::vector<std::string> commands;
    std::vector<int64_t> times; // virtual time each command arrived

private:
    VirtualClock& clock_;
    std::string line_;
    std::string ready_;
    // Keyed by due time. A multimap, so that two texts due in the same millisecond are both kept,
    // in the order they were sent.
    std::multimap<int64_t, std::string> pending_;
};

// The progress dialog; the user presses Cancel while the step named
// cancelAt is shown (and the dialog stays cancelled).
class Dialog : public IProgress {
public:
    // A text announces a new step, while an empty message only asks whether to go on. Returning
    // false tells the link that the user has cancelled.
    bool update(int, const std::string& message) override
    {
        if (!message.empty())
            steps.push_back(message);
        // By default the cancel falls on the first empty check after the step was shown, so the
        // link has already begun that step. With cancelAtShow it falls on the announcement itself.
        if (!cancelAt.empty() && !steps.empty() && steps.back() == cancelAt && (message.empty() || cancelAtShow))
            cancelled = true;
        return !cancelled;
    }
    std::vector<std::string> steps;
    std::string cancelAt;
    bool cancelAtShow = false; // Cancel on the step itself, not at the next check
    bool cancelled = false;
};

// Settings with a connection map of the current type.
class Settings {
public:
    // A key that isn't there comes back as an empty string, so the link can't tell a missing
    // setting from an empty one.
    std::string getConnectionValue(const std::string& key) { return values[key]; }
    std::map<std::string, std::string> values;
};

// COM port 1 is what the pseudo-terminal test names its link COM1 for, and the phone number is the
// one in the scripted dial commands.
void configure(CLink& call, int type)
{
    call.setType(type);
    call.setBaudRate(9600);
    call.setDataBits(8);
    call.setStopBits(0);
    call.setParity(0);
    call.setComPort(1);
    call.setPhoneNumber("5551234");
}

// A link of its own with a modem of its own, for tables of cases.
struct Call {
    explicit Call(int type)
    {
        link.setClock(&clock);
        link.setTestStream(&modem);
        configure(link, type);
    }
    // The modem refers to the clock and the link uses both, so the link comes last and is
    // destroyed first. The constructor above may still use all three, as members are built before
    // its body runs.
    VirtualClock clock;
    ScriptedModem modem{clock};
    CLink link;
};

class ModemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log.setTextCtrl(&pane);
        log.setClock(&clock);
        link.setLog(&log);
        link.setClock(&clock);
        link.setTestStream(&modem);
        // The link counts its steps in the second argument, as the test with a second dialog
        // checks.
        link.setProgress(&dialog, &counter);
        use(ConnectionType::Modem);
    }
    void use(int type) { configure(link, type); }
    std::vector<std::string> dialCommands(const std::string& dial = "ATDT5551234")
    {
        // The whole sequence of a data call. Tests that stop earlier or hang up afterwards cut it
        // short or append to it.
        return {"+++", "ATH", "ATZ", "ATV1", "ATE0", Init, dial};
    }

    VirtualClock clock;
    ScriptedModem modem{clock};
    TextPane pane;
    CLog log;
    Dialog dialog;
    int counter = 0;
    CLink link;
};

} // namespace

TEST_F(ModemTest, DataCallConnectsAndHangsUp)
{
    // Only the dial command needs a script, since the commands before it get their OK by default.
    modem.replies["ATDT5551234"] = {{3000, "\r\nCONNECT 9600\r\n"}};
    ASSERT_TRUE(link.connect()) << link.getLastError();
    EXPECT_TRUE(link.isConnected());
    EXPECT_EQ(modem.commands, dialCommands());
    EXPECT_EQ(dialog.steps, (std::vector<std::string>{"Initializing modem...", "Dialing...", "Connecting..."}));
    // RTS dropped for the data phase of a PSTN call.
    EXPECT_EQ(link.portCom().getRtsState(), 0);
    // In the log, > marks what the link sent and < what it received, each followed by a line feed
    // of the log's own. This is why the received text ends in two.
    EXPECT_NE(pane.text_.find("] >ATDT5551234\r\n"), std::string::npos);
    EXPECT_NE(pane.text_.find("] <\r\nCONNECT 9600\r\n\n"), std::string::npos);

    int64_t start = clock.slept();
    EXPECT_TRUE(link.disconnect());
    // Modems of this kind take +++ as the way out of a data call only with silence around it, so
    // hanging up has to take its time.
    EXPECT_GE(clock.slept() - start, 2000);
    EXPECT_FALSE(link.isConnected());
    EXPECT_FALSE(link.portCom().isOpen());
    std::vector<std::string> expected = dialCommands();
    expected.insert(expected.end(), {"+++", "ATH"});
    EXPECT_EQ(modem.commands, expected);
}

TEST_F(ModemTest, PstnCallWaitsFourAndAHalfSecondsLongerThanGsm)
{
    int64_t elapsed[2];
    int types[2] = {ConnectionType::Modem, ConnectionType::CSD};
    for (int i = 0; i < 2; ++i) {
        // A new clock for each type starts at zero, so slept() is the time of this call alone.
        Call fresh(types[i]);
        VirtualClock& own = fresh.clock;
        ScriptedModem& fake = fresh.modem;
        CLink& call = fresh.link;
        // The answer comes without delay, which leaves only the link's own waits in the measured
        // time.
        fake.replies["ATDT5551234"] = {{0, "\r\nCONNECT\r\n"}};
        ASSERT_TRUE(call.connect());
        elapsed[i] = own.slept();
        // RTS left to the handshake on a GSM call.
        EXPECT_EQ(call.portCom().getRtsState(), i == 0 ? 0 : 2);
    }
    EXPECT_GE(elapsed[0], 17000);
    EXPECT_EQ(elapsed[0] - elapsed[1], 4500);
}

TEST_F(ModemTest, FailedCallsNameTheirCauseAndClosePort)
{
    struct Case {
        // What the modem says after dialling. An empty list is silence and must end in an error of
        // its own.
        std::vector<ScriptedModem::Reply> dialReply;
        const char* detail;
    } cases[] = {
        {{{0, "\r\nBUSY\r\n"}}, "Busy"},
        {{{4000, "\r\nNO CARRIER\r\n"}}, "No carrier"},
        {{{0, "\r\nNO DIALTONE\r\n"}}, "No dialtone"},
        {{}, "No modem response"},
    };
    for (const Case& c : cases) {
        Call fresh(ConnectionType::Modem);
        ScriptedModem& fake = fresh.modem;
        CLink& call = fresh.link;
        fake.replies["ATDT5551234"] = c.dialReply;
        EXPECT_FALSE(call.connect()) << c.detail;
        EXPECT_EQ(call.getLastError(), std::string("Comunication with modem failed\n(") + c.detail + ")");
        EXPECT_FALSE(call.isConnected());
        EXPECT_FALSE(call.portCom().isOpen());
        // The list ends with the dial command: after a failed call the port is closed without +++
        // and ATH. Only a cancel or a disconnect hangs up.
        EXPECT_EQ(fake.commands, dialCommands()) << c.detail;
    }
}

TEST_F(ModemTest, SilentModemIsTriedTwentyFiveTimes)
{
    modem.replies["ATDT5551234"] = {};
    EXPECT_FALSE(link.connect());
    // Checked before the time, because times.back() below is the moment of dialling only if the
    // dial command came last. The 12 bytes in that sum are the 11 characters of ATDT5551234 and
    // the carriage return, and the attempts add 25 * 3000 = 75000 ms.
    EXPECT_EQ(modem.commands, dialCommands());
    // After the dial command's own transmit time and 1500 ms, each attempt
    // is 1000 ms and then 40 polls of 50 ms that bring nothing.
    EXPECT_EQ(clock.slept() - modem.times.back(), link.transmitTime(12) + 1500 + 25 * (1000 + 40 * 50));
    EXPECT_EQ(link.getLastError(), "Comunication with modem failed\n(No modem response)");
}

TEST_F(ModemTest, InitialisationAnswerDecidesTheCall)
{
    struct Case {
        // A std::string, because one answer has a zero byte in it and a plain literal would be cut
        // there.
        std::string reply;
        std::string detail;
    } cases[] = {
        {"\r\nERROR\r\n", "\r\nERROR\r\n!=OK"},
        // The answer ends at its first zero byte.
        {std::string("\r\nERR\0OK\r\n", 9), "\r\nERR!=OK"},
        // A short answer after a long one carries nothing of it.
        {"\r\nE\r\n", "\r\nE\r\n!=OK"},
    };
    for (const Case& c : cases) {
        Call fresh(ConnectionType::CSD);
        ScriptedModem& fake = fresh.modem;
        CLink& call = fresh.link;
        // A long answer to the command just before. If its 200 characters stayed in a buffer, they
        // would turn up in the error text of the short answer.
        fake.replies["ATE0"] = {{0, "\r\nOK\r\n" + std::string(200, 'x')}};
        fake.replies[Init] = {{0, c.reply}};
        EXPECT_FALSE(call.connect());
        EXPECT_EQ(call.getLastError(), "Comunication with modem failed\n(" + c.detail + ")");
        EXPECT_FALSE(call.portCom().isOpen());
        // A wrong answer to the initialisation ends the call before anything is dialled.
        EXPECT_EQ(fake.commands, (std::vector<std::string>{"+++", "ATH", "ATZ", "ATV1", "ATE0", Init}));
    }
}

TEST_F(ModemTest, EchoedCommandIsReadPast)
{
    // These two stay silent and the call still has to go through, so the link can't insist on an
    // answer to either.
    modem.replies["ATZ"] = {};
    modem.replies["ATV1"] = {};
    // The OK comes well after the echo, in a later read pass.
    modem.replies["ATE0"] = {{0, "ATE0\r"}, {1000, Ok}};
    modem.replies["ATDT5551234"] = {{0, "\r\nCONNECT\r\n"}};
    EXPECT_TRUE(link.connect()) << link.getLastError();
    // The echo is logged as received text of its own, apart from the OK that follows a second
    // later.
    EXPECT_NE(pane.text_.find("] <ATE0\r\n"), std::string::npos);
}

TEST_F(ModemTest, CancelBeforeDiallingSendsNothingMore)
{
    dialog.cancelAt = "Initializing modem...";
    // The cancel comes while the step is being announced, before the first command, so the modem
    // must hear nothing at all.
    dialog.cancelAtShow = true;
    EXPECT_FALSE(link.connect());
    EXPECT_EQ(link.getLastError(), "Aborted by user");
    EXPECT_TRUE(modem.commands.empty());
    EXPECT_FALSE(link.portCom().isOpen());

    // A second dialog is needed, because the first one stays cancelled. This one cancels at the
    // next check, by which time +++ and ATH have gone out.
    Dialog later;
    later.cancelAt = "Initializing modem...";
    link.setProgress(&later, &counter);
    EXPECT_FALSE(link.connect());
    EXPECT_EQ(link.getLastError(), "Aborted by user");
    EXPECT_EQ(modem.commands, (std::vector<std::string>{"+++", "ATH"}));
    EXPECT_FALSE(link.portCom().isOpen());
}

TEST_F(ModemTest, CancelWhileDiallingHangsUp)
{
    // Silence keeps the link polling after the dial command, which is where its next check meets
    // the cancel.
    modem.replies["ATDT5551234"] = {};
    dialog.cancelAt = "Dialing...";
    EXPECT_FALSE(link.connect());
    EXPECT_EQ(link.getLastError(), "Aborted by user");
    std::vector<std::string> expected = dialCommands();
    // Once the number is dialled, closing the port is not enough: the modem may still be calling,
    // so it has to be hung up.
    expected.insert(expected.end(), {"+++", "ATH"});
    EXPECT_EQ(modem.commands, expected);
    EXPECT_FALSE(link.portCom().isOpen());
    EXPECT_FALSE(link.isConnected());
}

TEST_F(ModemTest, SecondDialAfterCancelWithAFreshDialogConnects)
{
    // The special call: the installer cancels on hearing the ring tone, and
    // the program dials again under a new dialog.
    modem.replies["ATDT5551234"] = {};
    // The first call ends as in the test above. What matters is that it leaves nothing in the link
    // that stops the second one.
    dialog.cancelAt = "Dialing...";
    EXPECT_FALSE(link.connect());
    EXPECT_EQ(link.getLastError(), "Aborted by user");

    Dialog again;
    int steps = 0;
    link.setProgress(&again, &steps);
    modem.replies["ATDT5551234"] = {{0, "\r\nCONNECT\r\n"}};
    EXPECT_TRUE(link.connect()) << link.getLastError();
    // One for each step of a successful call: initialising, dialling and connecting. The new
    // counter started at 0, so the cancelled call is not in it.
    EXPECT_EQ(steps, 3);
}

TEST_F(ModemTest, AnswersThePanelsCall)
{
    // The modem is ready at once and the panel rings four seconds later, so the link has to go on
    // listening after the OK.
    modem.replies[Init] = {{0, Ok}, {4000, "\r\nRING\r\n"}};
    modem.replies["ATA"] = {{2500, "\r\nCONNECT 9600\r\n"}};
    ASSERT_TRUE(link.waitCallback()) << link.getLastError();
    EXPECT_TRUE(link.isConnected());
    EXPECT_EQ(link.getCallback(), 1);
    EXPECT_EQ(modem.commands, (std::vector<std::string>{"ATZ", Init, "ATA"}));
    EXPECT_EQ(dialog.steps,
              (std::vector<std::string>{"Initializing modem...", "Waiting call...", "Answering call..."}));
    // On a link that is already connected the call succeeds at once: the number of commands stays
    // at 3.
    EXPECT_TRUE(link.waitCallback());
    EXPECT_EQ(modem.commands.size(), 3u);
}

TEST_F(ModemTest, NoRingEndsTheWaitForTheCallback)
{
    // The initialisation gets its OK by default but no ring follows, so the wait must end by its
    // own limit and ATA is never sent.
    EXPECT_FALSE(link.waitCallback());
    EXPECT_EQ(link.getLastError(), "Comunication with modem failed\n(No modem response)");
    EXPECT_FALSE(link.isConnected());
    EXPECT_EQ(modem.commands, (std::vector<std::string>{"ATZ", Init}));
}

TEST(ModemCancel, CancelWhileWaitingForTheCallbackHangsUpOnlyOnceAnswered)
{
    struct Case {
        const char* step;  // the step shown when the user cancels
        std::vector<std::string> commands;
    } cases[] = {
        // Before the answer command: the port closes, nothing more is sent.
        {"Waiting call...", {"ATZ", Init}},
        // After it: the line is hung up first.
        {"Answering call...", {"ATZ", Init, "ATA", "+++", "ATH"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Call call(ConnectionType::CSD);
        Dialog dialog;
        int counter = 0;
        // The cancel falls on the first check after this step was shown, which decides whether ATA
        // has been sent by then.
        dialog.cancelAt = c.step;
        call.link.setProgress(&dialog, &counter);
        call.modem.replies[Init] = {{0, Ok}, {4000, "\r\nRING\r\n"}};
        // Silence after ATA keeps the link at the answering step until it checks for a cancel. In
        // the first row ATA is never reached.
        call.modem.replies["ATA"] = {};
        EXPECT_FALSE(call.link.waitCallback());
        EXPECT_EQ(call.link.getLastError(), "Aborted by user");
        EXPECT_EQ(call.modem.commands, c.commands);
        EXPECT_FALSE(call.link.portCom().isOpen());
        EXPECT_FALSE(call.link.isConnected());
    }
}

TEST_F(ModemTest, MissedCallAsksTheGsmPanelToCallBack)
{
    use(ConnectionType::CSD);
    // The semicolon makes the dial command a voice call, so the panel's phone rings without a data
    // connection. Whatever the answer, a successful request hangs up again with +++ and ATH.
    const std::vector<std::string> expected = {"+++", "ATH", "ATZ", "ATV1", "ATE0", Init, "ATDT5551234;", "+++",
                                               "ATH"};
    struct Case {
        const char* reply;
        bool ok;
        // A successful request may still leave a text here, as the No carrier row shows. Callers
        // have to go by the result and not by an empty error.
        const char* error;
    } cases[] = {
        {"\r\n*ECAV,1\r\n", true, ""},
        // The panel rejecting the ring is what the request wants.
        {"\r\nNO CARRIER\r\n", true, "No carrier"},
        {"\r\nBUSY\r\n", false, "Comunication with modem failed\n(Busy)"},
    };
    for (const Case& c : cases) {
        Call fresh(ConnectionType::CSD);
        ScriptedModem& fake = fresh.modem;
        CLink& call = fresh.link;
        fake.replies["ATDT5551234;"] = {{3000, c.reply}};
        EXPECT_EQ(call.requestCallback(), c.ok) << c.reply;
        EXPECT_EQ(call.getLastError(), c.error);
        EXPECT_FALSE(call.isConnected());
        // The port stays open for the callback.
        EXPECT_EQ(call.portCom().isOpen(), c.ok);
        if (c.ok) {
            EXPECT_EQ(fake.commands, expected);
        }
    }
}

TEST_F(ModemTest, GsmCallbackIsAnsweredOnTheSamePort)
{
    use(ConnectionType::CSD);
    modem.replies["ATDT5551234;"] = {{2000, "\r\nNO CARRIER\r\n"}};
    ASSERT_TRUE(link.requestCallback());
    EXPECT_FALSE(link.isConnected());
    // Set only after the request, which sends the same initialisation string. Scripted earlier,
    // the ring would already be on its way during the request.
    modem.replies[Init] = {{0, Ok}, {6000, "\r\nRING\r\n"}};
    modem.replies["ATA"] = {{1000, "\r\nCONNECT\r\n"}};
    ASSERT_TRUE(link.waitCallback()) << link.getLastError();
    EXPECT_TRUE(link.isConnected());
    // The commands of the request come first in the list, so only the last three belong to the
    // answer.
    std::vector<std::string> tail(modem.commands.end() - 3, modem.commands.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"ATZ", Init, "ATA"}));
}

TEST_F(ModemTest, PstnCallbackRequestIsADataCall)
{
    modem.replies["ATDT5551234"] = {{0, "\r\nCONNECT\r\n"}};
    EXPECT_TRUE(link.requestCallback());
    EXPECT_TRUE(link.isConnected());
    EXPECT_EQ(modem.commands, dialCommands());
    use(ConnectionType::TCPIP);
    // A TCP/IP link has no modem to ring with, so the request is refused.
    EXPECT_FALSE(link.requestCallback());
}

TEST_F(ModemTest, ConfiguredStringsReplaceTheBuiltInOnes)
{
    Settings settings;
    // Covers the three cases: a value replaces the built-in string, an empty value leaves it, and
    // a key not listed, such as the one for the ring, leaves it too.
    settings.values = {{"ATTrucar", "ATDP"}, {"ATIniciar", "AT&F"}, {"ATConnect", ""}, {"ATOk", ""},
                       {"ATNoCarrier", "NO ANSWER"}};
    link.loadModemStrings(&settings);
    EXPECT_EQ(link.getModemString(CLink::ModemDialPrefix), "ATDP");
    EXPECT_EQ(link.getModemString(CLink::ModemConnect), "CONNECT");
    EXPECT_EQ(link.getModemString(CLink::ModemOk), "OK");
    EXPECT_EQ(link.getModemString(CLink::ModemRing), "RING");
    EXPECT_EQ(link.getModemString(CLink::ModemEscape), "+++");

    // An empty connect string must not turn a failed call into a connection,
    // nor an empty OK string accept an error.
    modem.replies["ATDP5551234"] = {{0, "\r\nNO ANSWER\r\n"}};
    EXPECT_FALSE(link.connect());
    EXPECT_EQ(link.getLastError(), "Comunication with modem failed\n(No carrier)");
    // The configured strings are sent as well as stored: AT&F stands in the place of the long
    // initialisation string, and the number follows ATDP.
    EXPECT_EQ(modem.commands, (std::vector<std::string>{"+++", "ATH", "ATZ", "ATV1", "ATE0", "AT&F", "ATDP5551234"}));

    Settings* none = nullptr;
    // Without settings the built-in strings come back, so what was configured before doesn't
    // linger.
    link.loadModemStrings(none);
    EXPECT_EQ(link.getModemString(CLink::ModemDialPrefix), "ATDT");
    EXPECT_EQ(link.getModemString(CLink::ModemInit), Init);
}

namespace {

// The same kind of modem at the far end of a real pseudo-terminal. It runs
// whenever the link sleeps; it learns from the log which command lines the
// link has written, waits (bounded) until their bytes have crossed, and
// answers, again waiting until the answer has crossed, so nothing rests on
// how fast the kernel moves the bytes.
class PtyModem {
public:
    PtyModem(PtyPair& pty, TextPane& pane) : pty_(pty), pane_(pane) {}

    void serve()
    {
        // Adds up the bytes of all command lines in the log so far. From after the marker to the
        // line feed, a logged ATH gives three letters and the carriage return, 4 bytes, just what
        // goes over the line.
        size_t expected = 0;
        for (size_t at = pane_.text_.find("] >"); at != std::string::npos; at = pane_.text_.find("] >", at + 3))
            expected += pane_.text_.find('\n', at) - (at + 3);
        if (expected <= received_.size())
            return;
        // Asks for exactly the bytes that are still missing, so a slow kernel can't leave half a
        // command to be taken for a whole one.
        std::vector<unsigned char> bytes = pty_.readMaster(expected - received_.size());
        received_.append(bytes.begin(), bytes.end());
        size_t end;
        while ((end = received_.find('\r', parsed_)) != std::string::npos) {
            std::string command = received_.substr(parsed_, end - parsed_);
            parsed_ = end + 1;
            commands.push_back(command);
            auto found = replies.find(command);
            std::string reply = found == replies.end() ? Ok : found->second;
            // An empty reply is silence, as for the scripted modem.
            if (reply.empty())
                continue;
            // Bytes may already wait unread at the link's end, so their number is taken first. The
            // wait after writing is for that number plus the length of the reply.
            int before = PtyPair::waitQueued(pty_.slave, 0);
            pty_.writeMaster(std::vector<unsigned char>(reply.begin(), reply.end()));
            PtyPair::waitQueued(pty_.slave, before + static_cast<int>(reply.size()));
        }
    }

    std::map<std::string, std::string> replies;
    std::vector<std::string> commands;

private:
    PtyPair& pty_;
    TextPane& pane_;
    // Keeps everything ever received, because its size is compared with the total from the log.
    // For this reason parsed_ moves on and nothing is erased.
    std::string received_;
    size_t parsed_ = 0;
};

} // namespace

TEST(ModemOverPty, DataCallAndHangUpOverAPseudoTerminal)
{
    PtyPair pty;
    ASSERT_FALSE(pty.slavePath.empty());
    // An array and not a pointer to a literal, since mkdtemp() writes the chosen name over the X
    // characters.
    char pattern[] = "/tmp/kestrin-modem-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path folder = pattern;
    // The link opens COM1 in the ports folder, and the symbolic link leads from there to the
    // pseudo-terminal.
    std::filesystem::create_symlink(pty.slavePath, folder / "COM1");

    VirtualClock clock;
    TextPane pane;
    CLog log;
    log.setTextCtrl(&pane);
    log.setClock(&clock);
    CLink link;
    link.setLog(&log);
    link.setClock(&clock);
    link.portCom().setPortsFolder(folder.string());
    configure(link, ConnectionType::CSD);

    PtyModem modem(pty, pane);
    // Without this entry the escape would be answered with OK like the other commands.
    modem.replies["+++"] = "";
    modem.replies["ATDT5551234"] = "\r\nCONNECT 9600\r\n";
    // The modem has no thread of its own. It gets its turn each time the link sleeps on the clock,
    // which the link has to do while it waits for an answer.
    clock.addListener([&](int64_t) { modem.serve(); });

    ASSERT_TRUE(link.connect()) << link.getLastError();
    EXPECT_TRUE(link.disconnect());
    EXPECT_FALSE(link.portCom().isOpen());
    EXPECT_EQ(modem.commands,
              (std::vector<std::string>{"+++", "ATH", "ATZ", "ATV1", "ATE0", Init, "ATDT5551234", "+++", "ATH"}));
    // Removes the symbolic link itself, not the terminal it points to.
    std::filesystem::remove_all(folder);
}
