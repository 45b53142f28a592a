// The modem in front of the simulated panel, driven by the program's own
// modem dialogue in virtual time.

#include "link/CLink.h"
#include "link/CProtocol.h"
#include "link/ProtocolCodes.h"
#include "platform/VirtualClock.h"
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/CSimModem.h"
#include "tools/panelsim/CSimStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Puts a real CLink and CProtocol on top of the simulated modem and panel. Link, protocol and
// stream all share one VirtualClock, so timeouts on both sides are measured on the same time line.
class SimModemTest : public ::testing::Test {
protected:
    void configure(int type, bool callback = false)
    {
        link.setClock(&clock);
        link.setTestStream(&stream);
        link.setType(type);
        link.setBaudRate(9600);
        link.setDataBits(8);
        link.setStopBits(0);
        link.setParity(0);
        link.setComPort(1);
        link.setPhoneNumber("5551234");
        link.setCallback(callback ? 1 : 0);
        protocol.setLink(&link);
        protocol.setClock(&clock);
    }

    // Logs in over the standing call and tells whether the panel accepted.
    bool login(bool callback)
    {
        protocol.start();
        // The panel is addressed as "00" on a Modem link and as "12" on any other type, so
        // configure() has to run first.
        std::string destination = link.getType() == ConnectionType::Modem ? "00" : "12";
        if (!protocol.buildLogin(destination, "1234", callback) || !protocol.send() ||
            !protocol.waitReply(CommandCode::LoginReply))
            return false;
        int count = 0;
        // The first byte of the reply carries the verdict: zero means refused, any other value
        // accepted.
        bool accepted = protocol.getReplyData(count)[0] != 0;
        protocol.stop();
        return accepted;
    }

    // Matches a whole command exactly, so "ATDT5551234" does not match the voice form
    // "ATDT5551234;".
    bool sawCommand(const std::string& command) const
    {
        auto commands = modem.commands();
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }

    // Declaration order matters: the modem is built on the panel, and the stream on the modem and
    // the clock, so each must exist before the next.
    VirtualClock clock;
    CPanelSim panel;
    CSimModem modem{panel};
    CSimStream stream{modem, clock};
    CLink link;
    CProtocol protocol;
};

}  // namespace

TEST_F(SimModemTest, DataCallCarriesFramesUntilHangUp)
{
    configure(ConnectionType::Modem);
    ASSERT_TRUE(link.connect()) << link.getLastError();
    EXPECT_TRUE(modem.isOnline());
    EXPECT_TRUE(sawCommand("ATDT5551234"));
    EXPECT_TRUE(login(false));
    // A count of exactly one shows that the login reached the panel without being repeated.
    EXPECT_EQ(1u, panel.receivedCommands(CommandCode::Login).size());

    EXPECT_TRUE(link.disconnect()) << link.getLastError();
    EXPECT_FALSE(modem.isOnline());
    EXPECT_TRUE(sawCommand("ATH"));
}

TEST_F(SimModemTest, FailedDialsReportTheModemsAnswer)
{
    struct Case { CSimModem::DialOutcome outcome; const char* text; };
    const Case cases[] = {{CSimModem::DialOutcome::Busy, "Busy"},
                          {CSimModem::DialOutcome::NoCarrier, "No carrier"},
                          {CSimModem::DialOutcome::NoDialTone, "No dialtone"}};
    // A new link for each outcome keeps an error text left by one case from satisfying the next,
    // while modem and clock carry over.
    for (const Case& c : cases) {
        CLink fresh;
        fresh.setClock(&clock);
        fresh.setTestStream(&stream);
        fresh.setType(ConnectionType::Modem);
        fresh.setBaudRate(9600);
        fresh.setDataBits(8);
        fresh.setStopBits(0);
        fresh.setParity(0);
        fresh.setComPort(1);
        fresh.setPhoneNumber("5551234");
        modem.setDialOutcome(c.outcome);
        EXPECT_FALSE(fresh.connect()) << c.text;
        EXPECT_NE(std::string::npos, fresh.getLastError().find(c.text)) << fresh.getLastError();
        EXPECT_FALSE(modem.isOnline());
    }
}

TEST_F(SimModemTest, PanelCallsBackAfterALoginAskingForIt)
{
    configure(ConnectionType::Modem, true);
    ASSERT_TRUE(link.requestCallback()) << link.getLastError();
    // The callback request travels in this login, so the first call must succeed and be hung up
    // before waitCallback() can take the returning one. The second login passes false, as an
    // ordinary session.
    EXPECT_TRUE(login(true));
    EXPECT_TRUE(link.disconnect()) << link.getLastError();

    ASSERT_TRUE(link.waitCallback()) << link.getLastError();
    EXPECT_TRUE(modem.isOnline());
    EXPECT_TRUE(sawCommand("ATA"));
    EXPECT_TRUE(login(false));
}

TEST_F(SimModemTest, MissedVoiceCallMakesAGsmPanelCallBack)
{
    configure(ConnectionType::CSD, true);
    ASSERT_TRUE(link.requestCallback()) << link.getLastError();
    // The trailing semicolon dials a voice call and leaves the modem in command mode. It therefore
    // never goes online, and no login or disconnect comes before waitCallback().
    EXPECT_TRUE(sawCommand("ATDT5551234;"));
    EXPECT_FALSE(modem.isOnline());

    ASSERT_TRUE(link.waitCallback()) << link.getLastError();
    EXPECT_TRUE(login(false));
}

TEST(CSimModem, AnswersCommandsWithEchoUntilTurnedOff)
{
    CPanelSim panel;
    CSimModem modem(panel);
    // Feeds text at the given time and returns what the modem has ready at that same moment. Empty
    // text just polls, and a zero or negative count gives an empty string.
    auto say = [&](const std::string& text, int64_t at) {
        modem.input(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()), at);
        unsigned char buffer[128];
        int n = modem.output(buffer, sizeof buffer, at);
        return std::string(reinterpret_cast<char*>(buffer), n > 0 ? n : 0);
    };
    EXPECT_EQ("AT\r\r\nOK\r\n", say("AT\r", 0));
    // ATE0 is itself still echoed; the missing echo shows from the next command on.
    EXPECT_EQ("ATE0\r\r\nOK\r\n", say("ATE0\r", 0));
    EXPECT_EQ("\r\nOK\r\n", say("ATV1\r", 0));
    EXPECT_EQ("\r\nERROR\r\n", say("HELLO\r", 0));
    // No one is calling: ATA finds no carrier.
    EXPECT_EQ("\r\nNO CARRIER\r\n", say("ATA\r", 0));
    // A call that rings is answered.
    modem.ring(100);
    EXPECT_EQ("\r\nRING\r\n", say("", 100));
    // Answering takes time: nothing is ready at 100, and CONNECT appears once AnswerTime has
    // passed.
    EXPECT_EQ("", say("ATA\r", 100));
    EXPECT_EQ("\r\nCONNECT 9600\r\n", say("", 100 + CSimModem::AnswerTime));
    EXPECT_TRUE(modem.isOnline());
    // The escape is sent without a carriage return, long after the last traffic.
    EXPECT_EQ("\r\nOK\r\n", say("+++", 5000));
    EXPECT_FALSE(modem.isOnline());
}
