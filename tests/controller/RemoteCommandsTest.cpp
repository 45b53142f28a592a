/*
 * Runs the controller's remote commands (bypass, arming, outputs, relays, phone test, clock)
 * against the panel simulator and checks both ends: the bytes the panel received and the state the
 * program then holds. Connecting clears the panel's record of received frames, so what a test
 * counts was sent after that point. The tests also follow the busy flag and the progress dialog,
 * which an operation that raised them has to give back on success, failure and cancellation alike.
 * Virtual time and the hooks of the pump and the dialog let a test act in the middle of a wait.
 */
#include "tests/controller/LiveFixture.h"

#include "model/CMesura.h"

#include <functional>

namespace {

// Sorts the remote frames by their fifth byte, the remote code. Indexing bytes 4 and 5 of them
// needs no length check, because frames() keeps only frames longer than five bytes.
class RemoteCommands : public LiveFixture {
protected:
    std::vector<Bytes> remotes() const { return frames(CommandCode::RemoteCommand); }
    // Remote frames other than state requests.
    std::vector<Bytes> commands() const
    {
        std::vector<Bytes> list;
        for (const Bytes& frame : remotes())
            if (frame[4] != RemoteCode::StateRequest)
                list.push_back(frame);
        return list;
    }
    // Commands are a subset of the remote frames, so the difference is the number of state
    // requests and cannot fall below zero.
    int stateRequests() const { return static_cast<int>(remotes().size() - commands().size()); }
};

TEST_F(RemoteCommands, StateCommandsSendTheirFramesAndReadTheStateBack)
{
    struct Case {
        const char* name;
        int type;
        // Called once the case's connection is up; the zone count given to a bypass, not the
        // number of bits set, decides how many frames go out.
        std::function<bool(CGestor&)> call;
        // Per frame: remote code byte, group byte, value byte.
        std::vector<std::vector<unsigned char>> sent;
        bool sourceFlag;
        int stateRequests;
        // One step more for a second frame: 5 with a single frame, 6 with two, whichever the
        // connection type.
        int dialogMaximum;
    };
    // Eight zones travel per frame, under group byte 0x3F for the first eight and 0x7F for the
    // next. Nine zones therefore take two frames, and a group whose value byte is 0x00 is still
    // sent. The local bus sets the top bit of the code: a bypass is 0x00 over TCP/IP and 0x80
    // there.
    const Case cases[] = {
        {"bypass of 8 zones", ConnectionType::TCPIP, [](CGestor& g) { return g.toggleZoneBypass({0x05}, 8); },
         {{0x00, 0x3F, 0x05}}, true, 1, 5},
        {"bypass of 16 zones", ConnectionType::TCPIP,
         [](CGestor& g) { return g.toggleZoneBypass({0x00, 0x80}, 16); }, {{0x00, 0x3F, 0x00}, {0x00, 0x7F, 0x80}},
         true, 1, 6},
        {"disarm", ConnectionType::TCPIP, [](CGestor& g) { return g.armAreas(0x01, false); }, {{0x03, 0x01}}, true, 1,
         5},
        // On the local bus the panel's answer to the command is its state.
        {"local arm", ConnectionType::Local, [](CGestor& g) { return g.armAreas(0x03, true); }, {{0x82, 0x03}}, false,
         0, 5},
        {"local bypass", ConnectionType::Local, [](CGestor& g) { return g.toggleZoneBypass({0x01, 0x00}, 9); },
         {{0x80, 0x3F, 0x01}, {0x80, 0x7F, 0x00}}, false, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (gestor->isConnected())
            gestor->disconnect();
        // Panel and program both start from an all-zero state, so nothing left by the previous
        // case can pass for the effect of this one.
        panel.setStatusBlock(Bytes(10, 0));
        state().setStatusBytes(Bytes(10, 0).data(), 10);
        connectBy(c.type);
        // Set after connecting, so that values read any earlier cannot account for the outputs
        // checked below.
        panel.setOutputs({1, 1, 1, 1});

        ASSERT_TRUE(c.call(*gestor)) << gestor->getLastError();
        const std::vector<Bytes> sent = commands();
        // Must stop the test on a mismatch, since the loop indexes the expected list by the frames
        // sent.
        ASSERT_EQ(sent.size(), c.sent.size());
        for (size_t f = 0; f < sent.size(); ++f) {
            // The remote code is at byte 4. Only as many bytes are compared as the case lists:
            // three for a bypass, two for arming.
            EXPECT_EQ(Bytes(sent[f].begin() + 4, sent[f].begin() + 4 + static_cast<long>(c.sent[f].size())),
                      c.sent[f]);
            EXPECT_EQ(hasSourceFlag(sent[f]), c.sourceFlag);
        }
        EXPECT_EQ(stateRequests(), c.stateRequests);
        // The record shows the panel's state after the command, and the
        // outputs read after it.
        EXPECT_EQ(state().getAreaState(), panel.statusBlock()[6]);
        // Byte 4 of the status block holds the bypass bits of zones 1 to 8, byte 5 those of the
        // next eight, and byte 6 the areas. The expected value comes from the panel, so the check
        // also fits the cases that leave zone 1 alone.
        EXPECT_EQ(state().isZoneBypassed(0), (panel.statusBlock()[4] & 1) != 0);
        EXPECT_EQ(state().getOutput(0)->getValueText(), "Enabled");
        EXPECT_EQ(progress.last().title, "Sending...");
        EXPECT_EQ(progress.last().maximum, c.dialogMaximum);
        EXPECT_TRUE(progress.last().closed);
        EXPECT_FALSE(gestor->busy);
        EXPECT_EQ(gestor->progressDialog, nullptr);
    }
}

TEST_F(RemoteCommands, ALocalBypassInTwoFramesKeepsTheStateAfterTheSecondAndLeavesNothingQueued)
{
    connectBy(ConnectionType::Local);
    panel.setStatusBlock(Bytes(10, 0));
    // The panel answers each of the two frames with its state; zone 11
    // travels in the second.
    ASSERT_TRUE(gestor->toggleZoneBypass({0x00, 0x04}, 16)) << gestor->getLastError();
    // Bit 2 of the second byte is zone index 8 + 2 = 10. Checking the panel first shows that the
    // bypass took effect there, so a failure below lies in what the program kept.
    ASSERT_TRUE(panel.statusBlock()[5] & 0x04);
    EXPECT_TRUE(state().isZoneBypassed(10));
    // An answer left in the queue would be taken as the reply to the next command.
    EXPECT_EQ(gestor->protocol.getQueueSize(), 0);

    // The next command at once is not one state behind.
    ASSERT_TRUE(gestor->armAreas(0x01, true)) << gestor->getLastError();
    EXPECT_EQ(state().getAreaState(), 0x01);
    EXPECT_TRUE(state().isZoneBypassed(10));
    EXPECT_EQ(gestor->protocol.getQueueSize(), 0);
}

TEST_F(RemoteCommands, OutputsAndRelaysAreSwitchedByIndex)
{
    struct Case {
        bool relay;
        int index;
        bool on;
        unsigned char code;
    };
    // Covers both ends of the index byte, 0 and 255.
    const Case cases[] = {
        {false, 3, true, RemoteCode::OutputEnable},
        {false, 0, false, RemoteCode::OutputDisable},
        {true, 1, true, RemoteCode::RelayEnable},
        {true, 255, false, RemoteCode::RelayDisable},
    };
    connectBy(ConnectionType::TCPIP);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        panel.clearReceived();
        ASSERT_TRUE(c.relay ? gestor->setRelay(c.index, c.on) : gestor->setOutput(c.index, c.on))
            << gestor->getLastError();
        const std::vector<Bytes> sent = remotes();
        // Counts all remote frames, state requests included: a switch sends its one frame and does
        // not read the state back.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][4], c.code);
        EXPECT_EQ(sent[0][5], c.index);
        EXPECT_TRUE(hasSourceFlag(sent[0]));
        EXPECT_FALSE(gestor->busy);
    }
}

// The index travels in one byte, where 300 would become 44 and -1 would become 255, switching
// something else. The refusal has to come before anything is sent, hence the empty record of the
// panel.
TEST_F(RemoteCommands, OutputNumbersOutsideAByteAreRefused)
{
    connectBy(ConnectionType::TCPIP);
    EXPECT_FALSE(gestor->setOutput(-1, true));
    EXPECT_EQ(gestor->getLastError(), "Not valid output -1");
    EXPECT_FALSE(gestor->setRelay(300, true));
    EXPECT_EQ(gestor->getLastError(), "Not valid relay 300");
    EXPECT_TRUE(panel.received().empty());
    EXPECT_FALSE(gestor->busy);
}

TEST_F(RemoteCommands, SwitchStepsTheDialogThePageLent)
{
    connectBy(ConnectionType::TCPIP);
    // The test plays the page: it owns the dialog, resets the count and raises busy before the
    // calls. Each switch then advances the count by one, and must neither close the dialog nor
    // lower the flag.
    std::unique_ptr<IProgress> lent = progress.open("Sending...", "Sending...", 3);
    gestor->progressDialog = lent.get();
    gestor->progressCount = 0;
    gestor->busy = true;
    ASSERT_TRUE(gestor->setOutput(1, true)) << gestor->getLastError();
    ASSERT_TRUE(gestor->setRelay(0, true)) << gestor->getLastError();
    EXPECT_EQ(gestor->progressCount, 2);
    EXPECT_EQ(gestor->progressDialog, lent.get());
    EXPECT_TRUE(gestor->busy) << "the page lowers what it raised";
    // The controller holds a plain pointer and outlives this scope, so it is cleared before the
    // dialog is destroyed.
    gestor->progressDialog = nullptr;
    gestor->busy = false;
}

TEST_F(RemoteCommands, PhoneTestAndClock)
{
    connectBy(ConnectionType::TCPIP);
    ASSERT_TRUE(gestor->sendPhoneTest()) << gestor->getLastError();
    const std::vector<Bytes> tests = frames(CommandCode::PhoneTest);
    ASSERT_EQ(tests.size(), 1u);
    EXPECT_EQ(Bytes(tests[0].begin() + 4, tests[0].begin() + 8), (Bytes{0xD2, 0xFF, 0x00, 0x00}));

    // 5 March 2026, 14:07:09 on the computer's clock when the command runs.
    std::tm base{};
    base.tm_year = 126;
    base.tm_mon = 2;
    base.tm_mday = 5;
    base.tm_hour = 14;
    base.tm_min = 7;
    // Virtual time has already run while connecting, so the whole seconds elapsed are taken off:
    // after 2 seconds the base is 14:07:07, which reads as 14:07:09 now.
    base.tm_sec = 9 - static_cast<int>(clock.now() / 1000);
    clock.setLocalTime(base);
    const unsigned char given[6] = {23, 59, 0, 31, 12, 27};
    // A null pointer asks for the computer's time, otherwise the six given bytes are sent. The
    // cast is needed because the list must have one element type, which a bare nullptr would not
    // share with the array.
    for (const unsigned char* bytes : {static_cast<const unsigned char*>(nullptr), given}) {
        panel.clearReceived();
        ASSERT_TRUE(gestor->setDateTime(bytes)) << gestor->getLastError();
        const std::vector<Bytes> writes = frames(CommandCode::DataRam);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0][5], 0x03) << "the clock's RAM cell";
        // The order is hour, minute, second, day, month, year. The month counts from 1 and the
        // year has two digits, so tm_mon 2 and tm_year 126 become 3 and 26.
        const Bytes expected = bytes ? Bytes(given, given + 6) : Bytes{14, 7, 9, 5, 3, 26};
        EXPECT_EQ(Bytes(writes[0].begin() + 7, writes[0].begin() + 13), expected);
        EXPECT_EQ(controls(), std::vector<unsigned char>{ControlCode::SetClock});
        EXPECT_EQ(panel.clock(), expected);
    }

    // A clock write the panel does not take is not followed by SetClock.
    panel.clearReceived();
    CPanelSim::Faults faults;
    faults.silence = 100;
    panel.setFaults(faults);
    EXPECT_FALSE(gestor->setDateTime(given));
    EXPECT_EQ(gestor->getLastError(), "No response");
    EXPECT_TRUE(controls().empty());
}

TEST_F(RemoteCommands, FailedOrCancelledArmLeavesNoDialogAndNoBusyFlag)
{
    connectBy(ConnectionType::TCPIP);
    CPanelSim::Faults faults;
    // Enough silence to fail the arm, yet short enough for the receive further down to be answered
    // on the same connection.
    faults.silence = 4;
    panel.setFaults(faults);
    EXPECT_FALSE(gestor->armAreas(0x01, true));
    EXPECT_EQ(gestor->getLastError(), "No response");
    EXPECT_TRUE(progress.last().closed);
    EXPECT_FALSE(gestor->busy);
    EXPECT_EQ(gestor->progressDialog, nullptr);
    // Nothing refuses the next operation.
    EXPECT_TRUE(gestor->receive(item({"State", "Outputs"}))) << gestor->getLastError();

    panel.clearReceived();
    // The count restarts so that the cancellation falls on the arm's own first update. By then the
    // command has gone out: the call returns false although the panel received it, and only the
    // reading back is dropped.
    progress.updates = 0;
    progress.cancelAtUpdate = 1;
    EXPECT_FALSE(gestor->armAreas(0x01, true));
    EXPECT_EQ(gestor->getLastError(), "Aborted by user");
    EXPECT_EQ(commands().size(), 1u);
    EXPECT_EQ(stateRequests(), 0) << "the state is not read back";
    EXPECT_TRUE(progress.last().closed);
    EXPECT_FALSE(gestor->busy);
}

TEST_F(RemoteCommands, CommandsArrivingDuringAnOperationAreRefused)
{
    connectBy(ConnectionType::TCPIP);
    bool refused = false;
    // Runs nested inside the receive below, while that waits. The flag limits it to one refused
    // attempt, and the dialog hook shares the same flag.
    pump.onYield = [&] {
        if (!refused && gestor->busy) {
            refused = !gestor->setOutput(0, true);
            EXPECT_EQ(gestor->getLastError(), "Wait, Automatic proces active");
        }
    };
    progress.onUpdate = pump.onYield;
    ASSERT_TRUE(gestor->receive(item({"State", "General"}))) << gestor->getLastError();
    EXPECT_TRUE(refused);
    // A refused output command must leave no frame on the line; the receive itself sends only
    // state requests.
    for (const Bytes& frame : remotes())
        EXPECT_EQ(frame[4], RemoteCode::StateRequest);
}

TEST_F(RemoteCommands, PhoneTestAndClockKeepTheSlowTickOutWhileTheyWait)
{
    connectBy(ConnectionType::TCPIP);
    pollTimer.start(20000);
    int ticks = 0;
    // A slow tick dispatched while the frames wait for their acknowledgement
    // must not put a keep-alive between them.
    pump.onYield = [&] {
        ++ticks;
        gestor->onPollTimer();
    };
    ASSERT_TRUE(gestor->sendPhoneTest()) << gestor->getLastError();
    ASSERT_TRUE(gestor->setDateTime()) << gestor->getLastError();
    pump.onYield = nullptr;
    // Without a single tick during the waits, the absence of pings would prove nothing.
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(frames(CommandCode::Ping).empty());
    EXPECT_FALSE(gestor->busy);
    EXPECT_TRUE(pollTimer.running);
}

TEST_F(RemoteCommands, TheStateIsAskedForOnlyAfterTheCommandHadItsPause)
{
    // Time at which the panel received the first remote frame with that
    // code, the local bus's mark aside.
    auto timeOf = [&](unsigned char code) -> int64_t {
        // Clearing the mark on both sides lets one code match either connection type, as with the
        // local arm's 0x82.
        const int unmarked = ~RemoteCode::LocalBus & 0xFF;
        for (const CPanelSim::Received& r : panel.received())
            if (r.crcGood && r.bytes.size() > 5 && r.bytes[3] == CommandCode::RemoteCommand &&
                (r.bytes[4] & unmarked) == (code & unmarked))
                return r.time;
        return -1;
    };
    connectBy(ConnectionType::TCPIP);
    ASSERT_TRUE(gestor->armAreas(0x01, true)) << gestor->getLastError();
    // A missing frame gives -1, which would make the difference below look like a long enough
    // pause.
    ASSERT_GE(timeOf(RemoteCode::Arm), 0);
    EXPECT_GE(timeOf(RemoteCode::StateRequest) - timeOf(RemoteCode::Arm), 500);

    // Without the shortcut the local bus is asked too, after the same pause.
    gestor->disconnect();
    connectBy(ConnectionType::Local);
    // No command precedes this request, so the pause is measured from the call itself. Connecting
    // cleared the record, so the request found belongs to this call.
    const int64_t before = clock.now();
    ASSERT_TRUE(gestor->readState(false)) << gestor->getLastError();
    ASSERT_GE(timeOf(RemoteCode::StateRequest), 0);
    EXPECT_GE(timeOf(RemoteCode::StateRequest) - before, 500);
}

TEST_F(RemoteCommands, NothingWithoutConnection)
{
    // Covers each kind of command, as each must check the connection before it raises busy or
    // opens a dialog.
    const std::vector<std::function<bool()>> calls = {
        [&] { return gestor->toggleZoneBypass({0x01}, 8); }, [&] { return gestor->armAreas(0x01, true); },
        [&] { return gestor->setOutput(0, true); },          [&] { return gestor->setRelay(0, true); },
        [&] { return gestor->sendPhoneTest(); },             [&] { return gestor->setDateTime(); },
    };
    for (const auto& call : calls) {
        EXPECT_FALSE(call());
        EXPECT_EQ(gestor->getLastError(), "Not connected");
        EXPECT_FALSE(gestor->busy);
    }
    EXPECT_TRUE(progress.dialogs.empty());
}

} // namespace
