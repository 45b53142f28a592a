#include "tests/controller/PanelFixture.h"

#include "model/CCodi.h"

#include <functional>
#include <regex>
#include <sstream>

namespace {

class CGestorConnection : public PanelFixture {};

// What the windows were told of the connection, in order.
struct ConnectionRecorder : IConnectionListener {
    std::vector<bool> told;
    void connectionChanged(bool connected) override { told.push_back(connected); }
};

struct ConnectCase {
    int type;
    const char* name;
    // Login destination; -1: the main panel's bus address.
    int destination;
    const char* accessCodeId;
};

class ConnectsByEveryType : public CGestorConnection, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectsByEveryType, LogsInSetsUpTheTimersAndDisconnects)
{
    const ConnectCase& c = GetParam();
    const std::string code = main().findCode(c.accessCodeId)->getValue();
    panel.setInstallerCode(code);
    configure(c.type);
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    EXPECT_TRUE(gestor->isConnected());
    EXPECT_FALSE(gestor->busy);
    EXPECT_TRUE(panel.isLoggedIn());
    const std::vector<Bytes> logins = frames(CommandCode::Login);
    ASSERT_EQ(logins.size(), 1u);
    const int expected = c.destination < 0 ? hexToInt(main().getBusDir()) : c.destination;
    EXPECT_EQ(destination(logins[0]), expected);
    EXPECT_EQ(logins[0][4], 0) << "no callback asked";
    EXPECT_TRUE(linkTimer.running);
    EXPECT_EQ(linkTimer.period, 20);
    EXPECT_TRUE(pollTimer.running);
    EXPECT_EQ(pollTimer.period, 20000);
    ASSERT_FALSE(progress.dialogs.empty());
    EXPECT_EQ(progress.dialogs[0]->title, "Connecting...");
    EXPECT_EQ(progress.dialogs[0]->maximum, 5);
    EXPECT_TRUE(progress.dialogs[0]->elapsedTime) << "a connection shows the time it takes";
    EXPECT_TRUE(progress.dialogs[0]->closed);
    EXPECT_EQ(gestor->progressDialog, nullptr);

    // Connecting again changes nothing.
    panel.clearReceived();
    EXPECT_TRUE(gestor->connect());
    EXPECT_TRUE(panel.received().empty());

    const int64_t before = clock.now();
    ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();
    EXPECT_GE(clock.now() - before, 2500);
    EXPECT_FALSE(gestor->isConnected());
    // Two broadcasts (each sent the protocol's number of times): every
    // device applies its programming, then the session ends.
    const std::vector<Bytes> ends = frames(CommandCode::Control);
    ASSERT_FALSE(ends.empty());
    for (const Bytes& frame : ends)
        EXPECT_EQ(destination(frame), StationAddress::Broadcast);
    EXPECT_EQ(ends.front()[4], ControlCode::Apply);
    EXPECT_EQ(ends.back()[4], ControlCode::EndSession);
    const std::vector<unsigned char> codes = controls();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), ControlCode::Apply) +
                  std::count(codes.begin(), codes.end(), ControlCode::EndSession),
              static_cast<long>(codes.size()));
    EXPECT_FALSE(linkTimer.running);
    EXPECT_FALSE(pollTimer.running);
    EXPECT_FALSE(gestor->busy);

    panel.clearReceived();
    EXPECT_TRUE(gestor->disconnect());
    EXPECT_TRUE(panel.received().empty());
}

INSTANTIATE_TEST_SUITE_P(Types, ConnectsByEveryType,
                         ::testing::Values(ConnectCase{ConnectionType::Local, "Local", -1, "000"},
                                           ConnectCase{ConnectionType::Modem, "Modem", 0x00, "000"},
                                           ConnectCase{ConnectionType::CSD, "CSD", 0x12, "000"},
                                           ConnectCase{ConnectionType::TCPIP, "TCPIP", 0x15, "000"},
                                           ConnectCase{ConnectionType::GPRS, "GPRS", 0x12, "000"},
                                           ConnectCase{ConnectionType::CRALINK, "CRALINK", 0x00, "426"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A panel may answer for the stations of its bus, or as station 0: every
// data reply names that station, whatever station was asked (the login's
// connection address, the main panel's bus address). On every connection
// type the program connects, reads the state, and sends and receives the
// System group.
struct AnswerFrom {
    const char* name;
    int station;
};
const AnswerFrom AnswersFrom[] = {{"StationZero", 0x00}, {"MainPanel", 0x01}, {"Expander", 0x10}};

class AnswersNamingAnotherStation
    : public CGestorConnection,
      public ::testing::WithParamInterface<std::tuple<ConnectCase, AnswerFrom>> {};

TEST_P(AnswersNamingAnotherStation, AreTakenOnEveryConnectionType)
{
    const ConnectCase& c = std::get<0>(GetParam());
    panel.setInstallerCode(main().findCode(c.accessCodeId)->getValue());
    panel.faults().answerFrom = std::get<1>(GetParam()).station;
    configure(c.type);
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    EXPECT_TRUE(gestor->readState(false)) << gestor->getLastError();
    const TreeItemId system = tree.path({main().getDescr(), "System"});
    CCodi* entry = main().findCode("tentrada");
    ASSERT_NE(entry, nullptr);
    entry->setValue("77");
    ASSERT_TRUE(gestor->send(system)) << gestor->getLastError();
    EXPECT_EQ(panelBytes(entry), bytesOf(entry));
    panel.writeEeprom(eepromAddress(entry), {0x2A});
    ASSERT_TRUE(gestor->receive(system)) << gestor->getLastError();
    EXPECT_EQ(bytesOf(entry), Bytes{0x2A});
}

INSTANTIATE_TEST_SUITE_P(Types, AnswersNamingAnotherStation,
                         ::testing::Combine(::testing::Values(ConnectCase{ConnectionType::Local, "Local", -1, "000"},
                                                              ConnectCase{ConnectionType::Modem, "Modem", 0x00, "000"},
                                                              ConnectCase{ConnectionType::CSD, "CSD", 0x12, "000"},
                                                              ConnectCase{ConnectionType::TCPIP, "TCPIP", 0x15, "000"},
                                                              ConnectCase{ConnectionType::GPRS, "GPRS", 0x12, "000"}),
                                            ::testing::ValuesIn(AnswersFrom)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// Installers select whatever they worked on last, an expander as often as
// not, before they connect. The clock Connect sets is the main panel's: it is
// written into the main panel's clock cell and taken there, and nothing is
// written into the selected expander. The selection stays, and the live
// page's own clock command still goes to the component it shows.
class ConnectSetsTheMainClock : public CGestorConnection, public ::testing::WithParamInterface<int> {};

TEST_P(ConnectSetsTheMainClock, WhateverComponentIsSelected)
{
    makeTwoComponentInstallation();
    CModel* expanderModel = gestor->installation.getComponent(0);
    ASSERT_NE(expanderModel, nullptr);
    const unsigned char mainStation = static_cast<unsigned char>(hexToInt(main().getBusDir()));
    const unsigned char expanderStation = 0x10;
    const int expander = panel.addComponent(expanderStation);
    const Bytes untouched(RamAddress::DateTimeCount, 0xEE);
    panel.writeRam(RamAddress::DateTime, untouched, expander);
    clock.setLocalTime(localTime(2026, 3, 5, 14, 7, 0));

    const std::string expanderLabel = expanderModel->getDescr();
    const std::vector<std::pair<const char*, std::vector<std::string>>> selections = {
        {"the expander", {expanderLabel}},
        {"a group of the expander", {expanderLabel, expanderModel->getRootGroup().getSubgroup(0)->getDescr()}},
        {"the expander's state", {expanderLabel, "State"}},
    };
    for (const auto& [name, labels] : selections) {
        SCOPED_TRACE(name);
        const TreeItemId item = tree.path(labels);
        ASSERT_NE(item, NoTreeItem);
        gestor->showItem(item);
        ASSERT_EQ(gestor->currentComponent, expanderModel);
        panel.writeRam(RamAddress::DateTime, Bytes(RamAddress::DateTimeCount, 0), 0);
        panel.clearReceived();
        configure(GetParam());
        ASSERT_TRUE(gestor->connect()) << gestor->getLastError();

        const std::vector<Bytes> writes = frames(CommandCode::DataRam);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(destination(writes[0]), mainStation);
        EXPECT_EQ(writes[0][5], RamAddress::DateTime) << "the clock's RAM cell";
        const Bytes written(writes[0].begin() + 7, writes[0].begin() + 13);
        EXPECT_EQ(written[0], 14);
        EXPECT_EQ(written[1], 7);
        EXPECT_EQ(Bytes(written.begin() + 3, written.end()), (Bytes{5, 3, 26}));
        EXPECT_EQ(panel.readRam(RamAddress::DateTime, RamAddress::DateTimeCount, 0), written);
        const std::vector<Bytes> takes = frames(CommandCode::Control);
        ASSERT_EQ(takes.size(), 1u);
        EXPECT_EQ(takes[0][4], ControlCode::SetClock);
        EXPECT_EQ(destination(takes[0]), mainStation);

        // Only the state page shown asks the expander anything, and only
        // reads.
        for (const CPanelSim::Received& received : panel.received()) {
            const Bytes& frame = received.bytes;
            if (destination(frame) != expanderStation)
                continue;
            EXPECT_EQ(labels.back(), "State") << "a frame went to the expander";
            EXPECT_TRUE(frame[3] != CommandCode::DataRam && frame[3] != CommandCode::DataEeprom &&
                        frame[3] != CommandCode::Control)
                << "the expander was written";
        }
        EXPECT_EQ(panel.readRam(RamAddress::DateTime, RamAddress::DateTimeCount, expander), untouched);
        EXPECT_EQ(gestor->currentComponent, expanderModel);

        if (labels.back() == "State") {
            // The live page's clock goes to the component it shows.
            const unsigned char given[RamAddress::DateTimeCount] = {23, 59, 0, 31, 12, 27};
            const Bytes mainClock = panel.readRam(RamAddress::DateTime, RamAddress::DateTimeCount, 0);
            panel.clearReceived();
            ASSERT_TRUE(gestor->setDateTime(given)) << gestor->getLastError();
            EXPECT_EQ(panel.readRam(RamAddress::DateTime, RamAddress::DateTimeCount, expander),
                      Bytes(given, given + RamAddress::DateTimeCount));
            EXPECT_EQ(panel.readRam(RamAddress::DateTime, RamAddress::DateTimeCount, 0), mainClock);
            const std::vector<Bytes> pageTakes = frames(CommandCode::Control);
            ASSERT_EQ(pageTakes.size(), 1u);
            EXPECT_EQ(destination(pageTakes[0]), expanderStation);
        }
        ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ConnectSetsTheMainClock,
                         ::testing::Values(ConnectionType::TCPIP, ConnectionType::Local),
                         [](const auto& info) {
                             return std::string(info.param == ConnectionType::Local ? "Local" : "TCPIP");
                         });

// The pane holds the reader's trace and the tree's notes, written as they
// stand, between the stamped lines of the traffic: an installation opened
// twice (the second trace follows the first tree's last note) and then
// connected and read. Each of them begins a line of its own.
TEST_F(CGestorConnection, EveryLineOfTheLogEndsWhereItEnds)
{
    ASSERT_TRUE(gestor->saveInstallationAs(path("site.qvi"))) << gestor->getLastError();
    ASSERT_TRUE(gestor->openInstallation(path("site.qvi"))) << gestor->getLastError();
    ASSERT_TRUE(gestor->openInstallation(path("site.qvi"))) << gestor->getLastError();
    connectBy(ConnectionType::TCPIP);
    ASSERT_TRUE(gestor->receiveGroup(main().getRootGroup().getSubgroup(0))) << gestor->getLastError();

    const std::regex stamp(R"(\[\d\d:\d\d:\d\d\] )");
    std::istringstream lines(logPane.text());
    int stamped = 0;
    int notes = 0;
    for (std::string line; std::getline(lines, line);) {
        std::smatch found;
        if (std::regex_search(line, found, stamp)) {
            EXPECT_EQ(found.position(0), 0) << line;
            ++stamped;
        }
        for (const char* note : {"grup: ", "foundNode: "}) {
            const size_t at = line.find(note);
            if (at != std::string::npos) {
                EXPECT_EQ(at, 0u) << line;
                ++notes;
            }
        }
    }
    EXPECT_GT(stamped, 4);
    EXPECT_GT(notes, 4);
}

TEST_F(CGestorConnection, ARefusedLoginClosesEverythingExceptOnTheLocalBus)
{
    panel.setInstallerCode("9999");
    configure(ConnectionType::TCPIP);
    EXPECT_FALSE(gestor->connect());
    EXPECT_EQ(gestor->getLastError(), "Connection not accepted.\n Maybe the installator code is incorrect.\n");
    EXPECT_FALSE(gestor->isConnected());
    EXPECT_FALSE(gestor->busy);
    EXPECT_FALSE(gestor->protocol.isStarted());
    EXPECT_FALSE(linkTimer.running);
    EXPECT_FALSE(pollTimer.running);
    EXPECT_TRUE(progress.last().closed);

    // The local bus answers without saying yes or no.
    configure(ConnectionType::Local);
    EXPECT_TRUE(gestor->connect()) << gestor->getLastError();
}

// Only a panel that says no to the login is said to refuse it; a login that
// got no answer, or none that could be used, says what became of it alone.
TEST_F(CGestorConnection, OnlyARefusedLoginBlamesTheInstallerCode)
{
    using Faults = CPanelSim::Faults;
    const std::string refused = "Connection not accepted.\n Maybe the installator code is incorrect.\n";
    struct Case {
        const char* name;
        const char* installerCode;
        std::function<void(Faults&)> fault;
        bool blamesTheCode;
    } cases[] = {
        {"refused", "9999", [](Faults&) {}, true},
        {"silent", "1234", [](Faults& f) { f.silence = 100; }, false},
        {"line closed", "1234", [](Faults& f) { f.closed = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.setInstallerCode(c.installerCode);
        Faults faults;
        c.fault(faults);
        panel.setFaults(faults);
        configure(ConnectionType::TCPIP);
        EXPECT_FALSE(gestor->connect());
        if (c.blamesTheCode) {
            EXPECT_EQ(gestor->getLastError(), refused);
        } else {
            EXPECT_EQ(gestor->getLastError().find("Connection not accepted"), std::string::npos)
                << gestor->getLastError();
            EXPECT_FALSE(gestor->getLastError().empty());
        }
        EXPECT_FALSE(gestor->isConnected());
        EXPECT_FALSE(gestor->protocol.isStarted());
        panel.setFaults(Faults());
        panel.resetLine();
    }
    // The login that asks for the callback: a refusal, or no answer.
    panel.setInstallerCode("1234");
    configure(ConnectionType::Modem, true);
    panel.faults().silence = 100;
    EXPECT_FALSE(gestor->connect());
    EXPECT_EQ(gestor->getLastError().find("Callback not accepted"), std::string::npos) << gestor->getLastError();
    EXPECT_FALSE(gestor->isConnected());
}

// The line lost right after the login, as the panel's clock is set: the
// Connect fails with the loss, and nothing of the connection is left.
TEST_F(CGestorConnection, AConnectThatLosesItsLineAfterTheLoginFails)
{
    ConnectionRecorder listener;
    gestor->connectionListener = &listener;
    // The panel takes the clock, or also the order to run it, then the
    // line closes.
    for (int request : {2, 3}) {
        SCOPED_TRACE(request);
        configure(ConnectionType::TCPIP);
        panel.faults().closeAtRequest = request;
        EXPECT_FALSE(gestor->connect());
        EXPECT_EQ(gestor->getLastError(), "Connection lost");
        EXPECT_FALSE(gestor->isConnected());
        EXPECT_FALSE(gestor->protocol.isStarted());
        EXPECT_FALSE(gestor->busy);
        EXPECT_FALSE(linkTimer.running);
        EXPECT_FALSE(pollTimer.running);
        EXPECT_TRUE(listener.told.empty()) << "never told connected";
        panel.faults().closed = false;
        panel.resetLine();
    }
    // A panel that does not take the clock, the line still up, is
    // connected as before.
    configure(ConnectionType::TCPIP);
    panel.faults().silenceAfter = 1;
    panel.faults().silence = 100;
    EXPECT_TRUE(gestor->connect()) << gestor->getLastError();
    EXPECT_TRUE(gestor->isConnected());
    EXPECT_EQ(listener.told, std::vector<bool>{true});
    panel.faults().silence = 0;
    EXPECT_TRUE(gestor->disconnect()) << gestor->getLastError();
    gestor->connectionListener = nullptr;
}

TEST_F(CGestorConnection, AConnectionWithoutSettingsOpensNoDialog)
{
    EXPECT_TRUE(gestor->needsLinkSettings());
    EXPECT_FALSE(gestor->connect());
    EXPECT_EQ(gestor->getLastError(), "Not enought configured parameters.");
    EXPECT_TRUE(progress.dialogs.empty());

    EXPECT_FALSE(gestor->setConnectionSettings(0, 1, "", false, false, "", 0));
    EXPECT_EQ(gestor->getLastError(), "No valid connection type");
    EXPECT_FALSE(gestor->setConnectionSettings(7, 1, "", false, false, "", 0));
}

TEST_F(CGestorConnection, StoresTheSettingsWhereEachTypeKeepsThem)
{
    gestor->installation.clearModified();
    ASSERT_TRUE(gestor->setConnectionSettings(ConnectionType::CSD, 4, "600111222", true, false, "", 0));
    EXPECT_EQ(gestor->installation.getDades().getTipusConexio(), ConnectionType::CSD);
    EXPECT_EQ(gestor->installation.getDades().getTelfConexioCSD(), "600111222");
    EXPECT_TRUE(gestor->installation.getDades().getCallback());
    EXPECT_EQ(gestor->config.getConnectionValue("portcom"), "4");
    // The installation file keeps the type, the number and the flags.
    EXPECT_TRUE(gestor->isModified());

    ASSERT_TRUE(gestor->setConnectionSettings(ConnectionType::GPRS, 4, "", false, false, "gprs.example", 7001));
    EXPECT_EQ(gestor->installation.getDades().getIpGprsDest(), "gprs.example");
    EXPECT_EQ(gestor->installation.getDades().getIpGprsPort(), 7001);
    EXPECT_FALSE(gestor->needsLinkSettings());

    // The same settings again change nothing the file holds.
    gestor->installation.clearModified();
    ASSERT_TRUE(gestor->setConnectionSettings(ConnectionType::GPRS, 4, "", false, false, "gprs.example", 7001));
    EXPECT_FALSE(gestor->isModified());
}

// Settings chosen while connected are for the next connection: the link in
// use goes on with its own type, so the session still ends on the line that
// is open.
TEST_F(CGestorConnection, SettingsStoredWhileConnectedWaitForTheNextConnection)
{
    connectBy(ConnectionType::TCPIP);
    ASSERT_TRUE(gestor->setConnectionSettings(ConnectionType::Local, 3, "", false, false, "", 0));
    EXPECT_FALSE(gestor->setConnectionSettings(0, 3, "", false, false, "", 0));
    EXPECT_EQ(gestor->getLastError(), "No valid connection type");
    EXPECT_EQ(gestor->link.getType(), ConnectionType::TCPIP);
    EXPECT_FALSE(gestor->needsLinkSettings());
    EXPECT_EQ(gestor->link.getType(), ConnectionType::TCPIP);
    // Stored all the same.
    EXPECT_EQ(gestor->installation.getDades().getTipusConexio(), ConnectionType::Local);
    EXPECT_EQ(gestor->config.getConnectionValue("portcom"), "3");

    EXPECT_TRUE(gestor->receive(tree.path({main().getDescr(), "System"}))) << gestor->getLastError();
    ASSERT_TRUE(gestor->disconnect()) << gestor->getLastError();
    ASSERT_FALSE(controls().empty());
    EXPECT_EQ(controls().front(), ControlCode::Apply);
    EXPECT_EQ(controls().back(), ControlCode::EndSession);
    EXPECT_FALSE(gestor->link.isConnected());

    // The next Connect takes what was stored while connected, with nothing
    // configured again: the panel is reached on the same test line.
    panel.resetLine();
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    EXPECT_EQ(gestor->link.getType(), ConnectionType::Local);
    EXPECT_EQ(gestor->link.getComPort(), 3);
}

TEST_F(CGestorConnection, TheModemCallbackLogsInAskingForTheCallThenAnswersIt)
{
    configure(ConnectionType::Modem, true);
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    const std::vector<Bytes> logins = frames(CommandCode::Login);
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[0][4], 1) << "first login asks for the callback";
    EXPECT_EQ(logins[1][4], 0);
    EXPECT_EQ(progress.dialogs[0]->maximum, 10);
    const std::vector<std::string>& messages = progress.dialogs[0]->messages;
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Asking for callback"), messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Waiting call..."), messages.end());
    EXPECT_TRUE(gestor->isConnected());
}

TEST_F(CGestorConnection, ARefusedCallbackLoginIsToldAtOnce)
{
    configure(ConnectionType::Modem, true);
    // The panel answers the login that asks for the call with a refusal.
    panel.setInstallerCode("4321");
    EXPECT_FALSE(gestor->connect());
    EXPECT_EQ(gestor->getLastError(), "Callback not accepted.\n The option is not supported by the panel or\n the "
                                      "installator code is incorrect.");
    ASSERT_EQ(frames(CommandCode::Login).size(), 1u);
    const std::vector<std::string>& messages = progress.dialogs[0]->messages;
    EXPECT_EQ(std::find(messages.begin(), messages.end(), "Waiting call..."), messages.end());
    EXPECT_FALSE(panel.callbackRequested());
    EXPECT_FALSE(gestor->isConnected());
    EXPECT_FALSE(gestor->link.isConnected());
    EXPECT_FALSE(gestor->busy);
}

TEST_F(CGestorConnection, ADataCallCallbackStartsWithAMissedCall)
{
    configure(ConnectionType::CSD, true);
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    // No login asks for the callback: the missed call did.
    const std::vector<Bytes> logins = frames(CommandCode::Login);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0][4], 0);
    EXPECT_EQ(destination(logins[0]), 0x12);
    EXPECT_TRUE(gestor->isConnected());
}

TEST_F(CGestorConnection, CancelWhileAskingForTheCallbackClosesTheLink)
{
    configure(ConnectionType::Modem, true);
    progress.cancelOnMessage = "Asking for callback";
    EXPECT_FALSE(gestor->connect());
    EXPECT_EQ(gestor->getLastError(), "Aborted by user");
    EXPECT_FALSE(gestor->isConnected());
    EXPECT_FALSE(gestor->link.isConnected());
    EXPECT_FALSE(gestor->busy);
}

TEST_F(CGestorConnection, ACallbackFlagDoesNotFollowIntoAnotherConnectionType)
{
    configure(ConnectionType::Modem, true, true);
    ASSERT_TRUE(gestor->configureLink());
    EXPECT_TRUE(gestor->link.getCallback());
    configure(ConnectionType::TCPIP);
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    const std::vector<Bytes> logins = frames(CommandCode::Login);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0][4], 0);
    EXPECT_TRUE(prompt.messages.size() <= 1) << "no special-call box";
}

TEST_F(CGestorConnection, ASpecialCallDialsOnceMoreAfterCancelOnTheRingTone)
{
    configure(ConnectionType::Modem, false, true);
    // The user hears the ring tone while the modem dials.
    progress.cancelAfterMessage = "Dialing...";
    ASSERT_TRUE(gestor->connect()) << gestor->getLastError();
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(prompt.messages[1].first,
              "Special call:\nPlease press \"Cancel\" when you listen the ringtone\n and the program will call again.");
    EXPECT_EQ(prompt.messages[1].second, "");
    ASSERT_GE(progress.dialogs.size(), 2u);
    EXPECT_EQ(progress.dialogs[1]->title, "Connecting...");
    EXPECT_TRUE(progress.dialogs[1]->elapsedTime);
    int dials = 0;
    for (const std::string& command : modem.commands())
        if (command.rfind("ATD", 0) == 0)
            ++dials;
    EXPECT_EQ(dials, 2);
}

TEST_F(CGestorConnection, ThreeSilentKeepAlivesCloseTheConnection)
{
    connectBy(ConnectionType::TCPIP);
    panel.faults().silence = 8;
    EXPECT_TRUE(gestor->onPollTimer());
    EXPECT_TRUE(gestor->onPollTimer());
    panel.faults().silence = 0;
    EXPECT_TRUE(gestor->onPollTimer());
    EXPECT_EQ(gestor->protocol.getPollFailures(), 0);
    EXPECT_TRUE(pollTimer.running);
    EXPECT_EQ(pollTimer.period, 20000);

    panel.faults().silence = 12;
    EXPECT_TRUE(gestor->onPollTimer());
    EXPECT_TRUE(gestor->onPollTimer());
    EXPECT_FALSE(gestor->onPollTimer());
    EXPECT_EQ(gestor->getLastError(), "Connection lost");
    EXPECT_FALSE(gestor->isConnected());
    EXPECT_FALSE(gestor->busy);
    EXPECT_FALSE(pollTimer.running);
    const std::vector<Bytes> pings = frames(CommandCode::Ping);
    ASSERT_FALSE(pings.empty());
    EXPECT_EQ(destination(pings[0]), 0x15);

    // A tick after that stops its own timer and reports nothing.
    pollTimer.start(20000);
    EXPECT_TRUE(gestor->onPollTimer());
    EXPECT_FALSE(pollTimer.running);
    linkTimer.start(20);
    gestor->onLinkTimer();
    EXPECT_FALSE(linkTimer.running);

    // The next connection again needs three failures in a row.
    panel.faults().silence = 0;
    connectBy(ConnectionType::TCPIP);
    panel.faults().silence = 8;
    EXPECT_TRUE(gestor->onPollTimer());
    EXPECT_TRUE(gestor->onPollTimer());
    EXPECT_TRUE(gestor->isConnected());
}

TEST_F(CGestorConnection, ASlowTickDuringAnOperationDoesNothing)
{
    connectBy(ConnectionType::TCPIP);
    gestor->busy = true;
    pollTimer.start(1234);
    EXPECT_TRUE(gestor->onPollTimer());
    EXPECT_TRUE(panel.received().empty());
    EXPECT_EQ(pollTimer.period, 1234);
    EXPECT_TRUE(pollTimer.running);
    gestor->busy = false;
}

TEST_F(CGestorConnection, ALostConnectionIsClosedAndTheWindowsLearnIt)
{
    connectBy(ConnectionType::TCPIP);
    panel.faults().closed = true;
    gestor->onLinkTimer();
    EXPECT_FALSE(gestor->isConnected());
    EXPECT_EQ(gestor->getLastError(), "Connection lost");
    EXPECT_FALSE(gestor->link.isConnected());

    panel.faults().closed = false;
    panel.resetLine();
    connectBy(ConnectionType::TCPIP);
    panel.faults().closed = true;
    EXPECT_FALSE(gestor->receive(tree.path({main().getDescr(), "System"})));
    EXPECT_FALSE(gestor->isConnected());
}

// The window's title and tools follow every change of the connection, on
// whichever road it came: told once per change, a refused login not at all.
TEST_F(CGestorConnection, TheListenerIsToldOfEveryChangeOnce)
{
    ConnectionRecorder listener;
    gestor->connectionListener = &listener;

    panel.setInstallerCode("9999");
    configure(ConnectionType::TCPIP);
    EXPECT_FALSE(gestor->connect());
    EXPECT_TRUE(listener.told.empty()) << "a connection that never came up";

    panel.setInstallerCode("1234");
    connectBy(ConnectionType::TCPIP);
    EXPECT_EQ(listener.told, std::vector<bool>{true});
    EXPECT_TRUE(gestor->disconnect());
    EXPECT_EQ(listener.told, (std::vector<bool>{true, false}));

    // Lost during a remote command: told as the command ends, which says why.
    panel.resetLine();
    connectBy(ConnectionType::TCPIP);
    panel.faults().closeAtRequest = 1;
    EXPECT_FALSE(gestor->armAreas(0x01, true));
    EXPECT_EQ(gestor->getLastError(), "Connection lost");
    EXPECT_EQ(listener.told, (std::vector<bool>{true, false, true, false}));
    gestor->connectionListener = nullptr;
}

} // namespace
