// The modem dialogue of the link: the AT sequences that open and close the
// Modem (PSTN) and CSD (GSM) connections, answer the panel's callback and
// ring a GSM panel with a missed call that asks it to call back.

#include "link/CLink.h"
#include "link/OperationProgress.h"

#include <algorithm>

namespace {

struct ModemStringInfo {
    const char* key; // settings key; null for the fixed strings
    const char* builtIn;
};

// Indexed by ModemString, so the rows must keep the order of that enum. A missing row would leave
// builtIn null, which must not be assigned to a std::string.
const ModemStringInfo modemStringInfo[CLink::ModemStringCount] = {
    {"ATIniciar", "ATE0V1K0C0Y0B6S10=255S99=44S120=2S13=16S0=0"},
    {"ATTrucar", "ATDT"},
    {"ATPenjar", "+++ATH"},
    {"ATReset", "ATZ"},
    {"ATDespenjar", "ATA"},
    {"ATPerduda", "ECAV,1"},
    {nullptr, "+++"},
    {nullptr, "ATH"},
    {"ATOk", "OK"},
    {"ATRing", "RING"},
    {"ATConnect", "CONNECT"},
    {"ATBusy", "BUSY"},
    {"ATNoDialTone", "NO DIALTONE"},
    {"ATNoCarrier", "NO CARRIER"},
};

constexpr int ModemBufferSize = 255;
constexpr int ModemPollInterval = 50;
// At 50 ms a poll, 40 silent polls make a wait of about 2 seconds for a reply, and the 10 of a
// drain make half a second.
constexpr int ResponseSilentPolls = 40;
constexpr int DrainSilentPolls = 10;
// An attempt on a silent modem takes about 3 seconds, one of pause and two of polling. That gives
// roughly 75 seconds for dialling, 30 for each wait when answering and 45 for a missed call.
constexpr int DialAttempts = 25;
constexpr int AnswerAttempts = 10;
constexpr int MissedCallAttempts = 15;

} // namespace

void CLink::loadModemStrings()
{
    for (int i = 0; i < ModemStringCount; ++i)
        modemStrings_[i] = modemStringInfo[i].builtIn;
    echoOff_ = "ATE0";
    verbose_ = "ATV1";
}

void CLink::loadModemStrings(const std::function<std::string(const std::string& key)>& value)
{
    // Starting from the built-in strings keeps values of an earlier connection type from surviving
    // where the new settings have none.
    loadModemStrings();
    for (int i = 0; i < ModemStringCount; ++i) {
        if (!modemStringInfo[i].key)
            continue;
        // An empty reply string would match every answer ("NO CARRIER" would
        // read as a connection), so an empty setting keeps the built-in one.
        std::string configured = value(modemStringInfo[i].key);
        if (!configured.empty())
            modemStrings_[i] = configured;
    }
}

// Each outer pass gathers one answer. It succeeds when the answer contains expected, goes round
// again when it contains only alternative, and fails on anything else. After sending ATZ, an echo
// "ATZ" is read past and a following "OK" succeeds, while "ERROR" fails with "ERROR!=OK" as the
// last error.
bool CLink::waitModemResponse(const std::string& expected, const std::string& alternative)
{
    lastModemResponse_.clear();
    for (;;) {
        unsigned char buffer[ModemBufferSize];
        int position = 0;
        int silentPolls = 0;
        for (;;) {
            sleep(ModemPollInterval);
            int count = port_.read(buffer + position, ModemBufferSize - position);
            position += count;
            if (count == 0)
                ++silentPolls;
            if (checkAbort())
                return false;
            // Once bytes have come, a single silent poll ends the answer; the long wait applies
            // only while nothing has arrived.
            if (silentPolls >= ResponseSilentPolls || (position > 0 && count == 0))
                break;
        }
        if (position == 0) {
            // lastModemResponse_ is left alone here, so after silence it still holds the last
            // answer of this wait, which callFailure() goes on to examine.
            lastError_ = "No modem response";
            return false;
        }
        // Only this pass's bytes, up to the first zero byte.
        const char* text = reinterpret_cast<const char*>(buffer);
        std::string response(text, std::find(text, text + position, '\0'));
        log('<', response);
        lastModemResponse_ = response;
        if (response.find(expected) != std::string::npos)
            return true;
        if (response.find(alternative) == std::string::npos) {
            lastError_ = response + "!=" + expected;
            return false;
        }
    }
}

bool CLink::sendAtCommand(const std::string& command, bool wait)
{
    std::string text = command + "\r";
    log('>', text);
    if (!writeSerial(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size())))
        return false;
    // Without wait, true means only that the command was written. No abort check runs on this
    // path, so hanging up still works after a cancel.
    if (!wait)
        return true;
    sleep(500);
    // The command itself is the modem's echo, read past.
    return waitModemResponse(modemStrings_[ModemOk], command);
}

// Throws away pending modem output so that a late answer is not taken for the reply to the next
// command. It stops at the first silent poll after some bytes, or after ten silent ones.
void CLink::drainModem()
{
    unsigned char buffer[ModemBufferSize];
    int position = 0;
    int silentPolls = 0;
    for (;;) {
        sleep(ModemPollInterval);
        int count = port_.read(buffer + position, ModemBufferSize - position);
        position += count;
        if (count == 0 && (++silentPolls >= DrainSilentPolls || position > 0))
            break;
        // An abort is met again at the sequence's next step.
        if (checkAbort())
            break;
    }
}

bool CLink::openModemPort()
{
    if (port_.open(comPort_, baudRate_, dataBits_, stopBits_, parity_))
        return true;
    lastError_ = "Can not open local port";
    return false;
}

bool CLink::beginModemSequence()
{
    // Cleared before the first step, as a cancel left from an earlier sequence would end this one
    // immediately.
    aborted_ = false;
    if (!openModemPort())
        return false;
    if (!stepProgress("Initializing modem..."))
        return abortBeforeCall();
    return true;
}

bool CLink::modemFailure()
{
    // Wraps the present lastError_, so the failing step must have set it first. A busy line gives
    // "Busy" in brackets under the general text. The result is false, which callers pass straight
    // on.
    lastError_ = "Comunication with modem failed\n(" + lastError_ + ")";
    if (!port_.close())
        lastError_ = "Can not close port";
    return false;
}

// For a cancel while no call stands: the port is closed without a hang-up dialogue.
bool CLink::abortBeforeCall()
{
    port_.close();
    lastError_ = OperationProgress::AbortedText;
    return false;
}

bool CLink::abortAfterCall()
{
    // Set before hanging up, so a failure of the hang-up replaces the cancel text.
    lastError_ = OperationProgress::AbortedText;
    hangUp();
    return false;
}

bool CLink::escapeAndHangUp()
{
    // The escape is recognised by a modem only with silence around it, hence the second before and
    // after. Only the result of writing the hang-up command is returned.
    sleep(1000);
    sendAtCommand(modemStrings_[ModemEscape], false);
    sleep(1000);
    return sendAtCommand(modemStrings_[ModemHangUp], false);
}

// Looks for the failure words in the last answer. Besides returning which one was found, it
// replaces the "No modem response" or mismatch text in lastError_; with none found that text
// stays.
CLink::ModemString CLink::callFailure()
{
    static const struct {
        ModemString reply;
        const char* text;
    } failures[] = {{ModemBusy, "Busy"}, {ModemNoCarrier, "No carrier"}, {ModemNoDialTone, "No dialtone"}};
    for (const auto& failure : failures) {
        if (lastModemResponse_.find(modemStrings_[failure.reply]) != std::string::npos) {
            lastError_ = failure.text;
            return failure.reply;
        }
    }
    return ModemStringCount;
}

CLink::Attempt CLink::attemptReply(const std::string& reply)
{
    sleep(1000);
    if (checkAbort())
        return Attempt::Cancelled;
    if (waitModemResponse(reply, std::string()))
        return Attempt::Answered;
    // waitModemResponse() answers false for a cancel and for a missing reply alike; aborted_ tells
    // the two apart.
    return aborted_ ? Attempt::Cancelled : Attempt::NotYet;
}

// Pulses RTS once the call stands and leaves it low, the level sendWithoutPause() starts from and
// returns to. A PSTN modem holds it high for a further 4.5 seconds.
bool CLink::riseAfterConnect()
{
    sleep(1000);
    port_.setRts(0, type_);
    sleep(500);
    port_.setRts(1, type_);
    if (checkAbort())
        return abortAfterCall();
    if (type_ == ConnectionType::Modem)
        sleep(4500);
    port_.setRts(0, type_);
    return true;
}

bool CLink::resetAndDial(bool waitForReset, const std::string& dialCommand)
{
    if (!sendAtCommand(modemStrings_[ModemReset], waitForReset))
        return modemFailure();
    sleep(1000);
    // The reset puts back the modem's stored profile, so verbose answers, echo off and the init
    // string follow it. Verbose comes first because the checks after it look for words such as
    // "OK", not for numeric codes.
    sendAtCommand(verbose_, false);
    sleep(1000);
    if (!sendAtCommand(echoOff_, true) || !sendAtCommand(modemStrings_[ModemInit], true))
        return modemFailure();
    sleep(500);
    if (!stepProgress("Dialing..."))
        return abortBeforeCall();
    if (!sendAtCommand(dialCommand, false))
        return modemFailure();
    return true;
}

bool CLink::hangUp()
{
    if (!escapeAndHangUp()) {
        lastError_ = "Comunication with modem failed\n(" + lastError_ + ")";
        return false;
    }
    if (!port_.close()) {
        lastError_ = "Can not close port";
        return false;
    }
    return true;
}

bool CLink::dialModem()
{
    if (!beginModemSequence())
        return false;
    // Ends any call the modem may still be holding before the new one is dialled.
    if (!escapeAndHangUp())
        return modemFailure();
    sleep(1000);
    if (checkAbort())
        return abortBeforeCall();
    sleep(2000);
    // After the pause, leftovers of the hang-up are removed; otherwise they could be read as
    // replies to the setup commands.
    drainModem();
    if (!resetAndDial(false, modemStrings_[ModemDialPrefix] + phoneNumber_))
        return false;
    sleep(1500);

    bool connected = false;
    for (int attempt = 0; attempt < DialAttempts && !connected; ++attempt) {
        Attempt result = attemptReply(modemStrings_[ModemConnect]);
        if (result == Attempt::Cancelled)
            return abortAfterCall();
        connected = result == Attempt::Answered;
        // A reported failure ends the attempts early, while silence or an unrelated answer uses up
        // one attempt and the wait goes on.
        if (!connected && callFailure() != ModemStringCount)
            break;
    }
    if (!connected)
        return modemFailure();
    if (!stepProgress("Connecting..."))
        return abortAfterCall();
    return riseAfterConnect();
}

bool CLink::answerCall()
{
    if (!beginModemSequence())
        return false;
    if (!sendAtCommand(modemStrings_[ModemReset], true) || !sendAtCommand(modemStrings_[ModemInit], true))
        return modemFailure();
    sleep(500);
    if (!stepProgress("Waiting call..."))
        return abortBeforeCall();

    bool ringing = false;
    for (int attempt = 0; attempt < AnswerAttempts && !ringing; ++attempt) {
        Attempt result = attemptReply(modemStrings_[ModemRing]);
        if (result == Attempt::Cancelled)
            return abortBeforeCall();
        ringing = result == Attempt::Answered;
    }
    if (!ringing)
        return modemFailure();
    if (!stepProgress("Answering call..."))
        return abortBeforeCall();
    if (!sendAtCommand(modemStrings_[ModemAnswer], false))
        return modemFailure();

    // Unlike in dialModem(), failure words do not end this loop; it runs until the connection, a
    // cancel or the last attempt.
    for (int attempt = 0; attempt < AnswerAttempts; ++attempt) {
        Attempt result = attemptReply(modemStrings_[ModemConnect]);
        if (result == Attempt::Cancelled)
            return abortAfterCall();
        if (result == Attempt::Answered)
            return riseAfterConnect();
    }
    return modemFailure();
}

// Rings the panel and hangs up without setting connected_, as no connection comes of it.
// waitCallback() is the call that later answers the panel.
bool CLink::requestMissedCall()
{
    if (!beginModemSequence())
        return false;
    drainModem();
    if (!escapeAndHangUp())
        return modemFailure();
    drainModem();
    // A voice call (";"): the panel sees the ring, does not answer, and
    // calls back.
    if (!resetAndDial(true, modemStrings_[ModemDialPrefix] + phoneNumber_ + ";"))
        return false;

    bool rung = false;
    for (int attempt = 0; attempt < MissedCallAttempts; ++attempt) {
        Attempt result = attemptReply(modemStrings_[ModemMissedCall]);
        if (result == Attempt::Cancelled)
            return abortAfterCall();
        rung = result == Attempt::Answered;
        if (rung)
            break;
        ModemString failure = callFailure();
        // The panel hung up on the ring: the request has reached it.
        rung = failure == ModemNoCarrier;
        // Any of the three failures ends the wait, but only "NO CARRIER" counts as a success; a
        // busy line or a missing dial tone leaves rung false.
        if (failure != ModemStringCount)
            break;
    }
    if (!rung)
        return modemFailure();
    if (!stepProgress("Connecting..."))
        return abortAfterCall();
    if (!escapeAndHangUp())
        return modemFailure();
    drainModem();
    return true;
}

bool CLink::requestCallback()
{
    overrun_ = false;
    // Over PSTN the request is an ordinary dialled connection, which stays open afterwards.
    if (type_ == ConnectionType::Modem) {
        bool result = dialModem();
        connected_ = result ? 1 : 0;
        return result;
    }
    if (type_ == ConnectionType::CSD)
        return requestMissedCall();
    return false;
}

bool CLink::waitCallback()
{
    if (!checkSettings())
        return false;
    if (connected_)
        return true;
    overrun_ = false;
    // Set only once the settings pass and no connection is open, and before the type is looked at.
    // It stays 1 even when answering fails.
    callback_ = 1;
    if (type_ == ConnectionType::Modem || type_ == ConnectionType::CSD) {
        bool result = answerCall();
        connected_ = result ? 1 : 0;
        return result;
    }
    connected_ = 0;
    return false;
}
