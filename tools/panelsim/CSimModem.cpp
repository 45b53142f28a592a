/*
 * Takes the program's bytes as modem commands while offline and passes them to the panel while
 * online. Replies wait in one queue ordered by due time. Time takes effect in output(): it rings,
 * releases the replies that are due and only then completes a call whose connect time has come.
 * The public methods take the mutex and the private helpers count on it being held, since it
 * cannot be locked twice.
 */
#include "tools/panelsim/CSimModem.h"

#include "tools/panelsim/CPanelSim.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

const char* const Ok = "\r\nOK\r\n";
const char* const Connect = "\r\nCONNECT 9600\r\n";
const char* const NoCarrier = "\r\nNO CARRIER\r\n";

}  // namespace

void CSimModem::setDialOutcome(DialOutcome outcome)
{
    std::lock_guard<std::mutex> lock(mutex_);
    outcome_ = outcome;
}

void CSimModem::ring(int64_t at)
{
    std::lock_guard<std::mutex> lock(mutex_);
    nextRing_ = at;
}

bool CSimModem::isOnline() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return online_;
}

std::vector<std::string> CSimModem::commands() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

void CSimModem::reply(const std::string& text, int64_t due)
{
    // Keep the replies in time order: a late CONNECT must not overtake an
    // earlier OK, nor the other way round.
    auto at = std::find_if(pending_.begin(), pending_.end(), [due](const Pending& p) { return p.due > due; });
    // Stopping only at a strictly later entry keeps replies of equal due time in the order they
    // were made, so the echo of a command stays ahead of its OK.
    pending_.insert(at, {due, text});
}

// Only books the moment. output() makes the switch, after trying to drain the CONNECT text queued
// for the same time.
void CSimModem::goOnline(int64_t at)
{
    onlineAt_ = at;
}

void CSimModem::hangUp(int64_t now)
{
    online_ = false;
    onlineAt_ = -1;
    reply(Ok, now);
    // The panel calls back a moment after the line is free.
    if (panel_.callbackRequested() || missedCall_) {
        // A hang-up at 10000 rings first at 13000, then every 2000 ms until ATA.
        nextRing_ = now + CallbackDelay;
        panel_.clearCallbackRequest();
        missedCall_ = false;
    }
}

void CSimModem::input(const unsigned char* data, int count, int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (online_) {
        // The escape comes alone, between guard times (the program's
        // command writer ends it with a carriage return).
        if ((count == 3 || (count == 4 && data[3] == '\r')) && std::memcmp(data, "+++", 3) == 0) {
            online_ = false;
            reply(Ok, now);
            return;
        }
        panel_.input(data, count, now);
        return;
    }
    for (int i = 0; i < count; ++i) {
        char c = static_cast<char>(data[i]);
        if (echo_)
            reply(std::string(1, c), now);
        if (c == '\r') {
            std::string line = line_;
            line_.clear();
            command(line, now);
        } else if (c != '\n') {
            // The unfinished line outlives the call, so a command may arrive in pieces.
            line_ += c;
        }
    }
}

void CSimModem::command(const std::string& raw, int64_t now)
{
    // Escape characters typed while already in command mode mean nothing.
    std::string line = raw.substr(std::min(raw.find_first_not_of('+'), raw.size()));
    // For a line of plus signs alone the search gives npos, which min() turns into the line's
    // size. The rest is then empty and gets no reply.
    if (line.empty())
        return;
    // Recorded before the upper-casing, so commands() shows the case the program used.
    commands_.push_back(line);
    std::string upper = line;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    if (upper.compare(0, 2, "AT") != 0) {
        reply("\r\nERROR\r\n", now);
        return;
    }
    if (upper.compare(0, 3, "ATD") == 0) {
        // Tested ahead of the outcome switch, so setDialOutcome() has no effect on voice calls.
        if (upper.back() == ';') {
            // A voice call the panel does not answer: it will call back.
            missedCall_ = true;
            reply(NoCarrier, now + VoiceCallTime);
            return;
        }
        int64_t due = now + DialTime;
        switch (outcome_) {
        case DialOutcome::Connect: reply(Connect, due); goOnline(due); break;
        case DialOutcome::Busy: reply("\r\nBUSY\r\n", due); break;
        case DialOutcome::NoCarrier: reply(NoCarrier, due); break;
        case DialOutcome::NoDialTone: reply("\r\nNO DIALTONE\r\n", due); break;
        // Nothing is queued, so the dialling side has to give up by itself.
        case DialOutcome::Silent: break;
        }
        return;
    }
    if (upper == "ATA") {
        // A negative time means that no ring is booked and there is no call to take.
        if (nextRing_ < 0) {
            reply(NoCarrier, now);
            return;
        }
        nextRing_ = -1;
        reply(Connect, now + AnswerTime);
        goOnline(now + AnswerTime);
        return;
    }
    if (upper.compare(0, 3, "ATH") == 0) {
        hangUp(now);
        return;
    }
    if (upper.compare(0, 4, "ATE0") == 0)
        echo_ = false;
    else if (upper.compare(0, 4, "ATE1") == 0)
        echo_ = true;
    // Any other command starting with AT is accepted without being looked at.
    reply(Ok, now);
}

int CSimModem::output(unsigned char* data, int max, int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (nextRing_ >= 0 && now >= nextRing_) {
        reply("\r\nRING\r\n", now);
        // Counted from now, so missed rings do not pile up: due at 13000 but polled at 20000, it
        // rings once and next at 22000.
        nextRing_ = now + RingInterval;
    }
    int placed = 0;
    while (placed < max && !pending_.empty() && pending_.front().due <= now) {
        Pending& front = pending_.front();
        size_t n = std::min<size_t>(static_cast<size_t>(max - placed), front.text.size());
        std::memcpy(data + placed, front.text.data(), n);
        // What did not fit stays at the front for the next call.
        front.text.erase(0, n);
        placed += static_cast<int>(n);
        if (front.text.empty())
            pending_.pop_front();
    }
    if (onlineAt_ >= 0 && now >= onlineAt_) {
        online_ = true;
        onlineAt_ = -1;
        // Frames and answers left from an earlier connection must not reach the new call.
        panel_.resetLine();
    }
    if (online_ && placed < max) {
        int n = panel_.output(data + placed, max - placed, now);
        // Modem text already copied is returned first; the closed line is reported only when there
        // is none.
        if (n < 0)
            return placed > 0 ? placed : -1;
        placed += n;
    }
    return placed;
}
