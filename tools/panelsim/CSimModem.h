#pragma once
// A modem in front of the simulated panel, as the program meets it on a
// serial line: AT commands answered with OK, a dial that ends in CONNECT,
// BUSY, NO CARRIER or NO DIALTONE (or nothing), data passed to the panel
// while the call stands, the "+++" escape back to commands, ATH to hang up,
// and the panel's callback: after a login asking for it, or after a missed
// voice call, the line rings until the program answers with ATA.

#include "tools/panelsim/ISimEndpoint.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class CPanelSim;

class CSimModem : public ISimEndpoint {
public:
    enum class DialOutcome { Connect, Busy, NoCarrier, NoDialTone, Silent };

    // Times in ms from the dial (or the answer) to the modem's report.
    static constexpr int DialTime = 2000;
    static constexpr int AnswerTime = 1000;
    static constexpr int VoiceCallTime = 3000;
    static constexpr int CallbackDelay = 3000;
    static constexpr int RingInterval = 2000;

    explicit CSimModem(CPanelSim& panel) : panel_(panel) {}

    void setDialOutcome(DialOutcome outcome);
    // Ring now (or at the time given), as an incoming call would.
    void ring(int64_t at);

    void input(const unsigned char* data, int count, int64_t now) override;
    int output(unsigned char* data, int max, int64_t now) override;

    bool isOnline() const;
    // Every command line received, without its "\r".
    std::vector<std::string> commands() const;

private:
    struct Pending {
        int64_t due;
        std::string text;
    };

    void command(const std::string& line, int64_t now);
    void reply(const std::string& text, int64_t due);
    void goOnline(int64_t at);
    void hangUp(int64_t now);

    mutable std::mutex mutex_;
    CPanelSim& panel_;
    DialOutcome outcome_ = DialOutcome::Connect;
    bool echo_ = true;
    bool online_ = false;
    int64_t onlineAt_ = -1;   // a call becomes a data line at this time
    int64_t nextRing_ = -1;   // the line rings from this time on
    bool missedCall_ = false;
    std::string line_;
    std::deque<Pending> pending_;
    std::vector<std::string> commands_;
};
