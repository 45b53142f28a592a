#pragma once
// The panel protocol over the link: builds request frames, sends them with
// up to four transmissions until the panel acknowledges, assembles what the
// panel sends into frames, answers them with ACK or NAK, keeps the good ones
// in a queue and hands the caller the reply it waits for.
//
// There is no thread. poll() runs on every tick of the 20 ms link timer and
// inside every wait of send() and waitReply(); each wait is a sleep of one
// poll step of the link followed by an abort check, so a reply is seen
// within one slice. A tick may call poll() while a wait is yielding: each
// call runs to its end, and the waits re-read the queue after every slice.

#include "link/CFrameAssembler.h"
#include "link/Frame.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CLink;
class CLog;
class IClock;
class IEventPump;
class IProgress;
class ITimer;

class CProtocol {
public:
    static constexpr int LinkTimerPeriod = 20;
    static constexpr int PollTimerPeriod = 20000;
    static constexpr int Transmissions = 4;
    // Frames nobody takes (late replies, other stations' broadcasts) must not
    // pile up for ever; past this many the oldest is dropped.
    static constexpr int QueueLimit = 64;
    // Reads of the line before a request goes out; each takes what one poll
    // takes, so a line that never stops cannot hold the request back.
    static constexpr int DrainPolls = 64;
    static constexpr int IdleSilenceLimit = 2000;
    // start() argument: choose the own address from the link's connection type.
    static constexpr unsigned char AddressByLinkType = 255;

    CProtocol();
    ~CProtocol();
    CProtocol(const CProtocol&) = delete;
    CProtocol& operator=(const CProtocol&) = delete;

    // Borrowed collaborators, never freed here.
    void setLink(CLink* link) { link_ = link; }
    CLink* getLink() const { return link_; }
    void setLog(CLog* log) { log_ = log; }
    void setTimers(ITimer* linkTimer, ITimer* pollTimer);
    void setEventPump(IEventPump* pump) { pump_ = pump; }
    // The progress dialog of the running operation and its step counter; both
    // null when no dialog is open.
    void setProgress(IProgress* progress, int* counter);
    IProgress* getProgress() const { return progress_; }
    // The real clock unless a test gives its virtual one.
    void setClock(IClock* clock);

    // Engine.
    void start(unsigned char ownAddress = AddressByLinkType);
    void stop();
    bool send();
    // Waits for a data reply of one of the codes, from any station. Where
    // the station asked last answered such a request from itself with the
    // first code, a reply naming another station or another code is held
    // while its own may still come; none coming, the held one answers.
    bool waitReply(unsigned char code1, unsigned char code2 = 0xFF, unsigned char code3 = 0xFF);
    // The next reply of one of those codes that the line has already brought
    // from the station of the last request, without waiting for one: false
    // when none has come. What a reader uses to see whether anything more
    // answered its request once it holds all it asked for.
    bool takeArrivedReply(unsigned char code1, unsigned char code2 = 0xFF, unsigned char code3 = 0xFF);
    void poll(int elapsedMs);
    void clearQueue();
    // A panel slower than the acknowledgement wait answers our request and
    // each repeat of it, one whole answer after the other. Whether frames of
    // those answers are still owed: the last request is answered by data and
    // was sent more than once, or its answer was not trusted, some of its
    // answer came, and fewer frames came than its answers hold. What a reader
    // uses to take the answer to the repeat and compare it with the first.
    bool answersOwed() const;
    // The next owed frame of one of those codes, taken like takeArrivedReply
    // takes one; waits for it within a reply wait of the last frame of the
    // answers. False once nothing is owed, or on Cancel ("Aborted by user")
    // or a lost line.
    bool takeOwedReply(unsigned char code1, unsigned char code2 = 0xFF, unsigned char code3 = 0xFF);
    // The answer to the last request is not to be trusted: the line is
    // brought back to a known state before the next request.
    void distrustAnswer() { answerDistrusted_ = true; }
    // Whether what the panel may still send for the last request is unknown:
    // it went out more than once and not every answer came, it got no whole
    // answer, or its answer was distrusted. The next request is then sent
    // only after the line was brought back to a known state (resync).
    bool lineInDoubt() const;
    // An installer's command begins. Within one command, a read of one
    // frame that timed out may be asked again at once: what the panel still
    // brings for the first asking answers the same question, whole in its
    // one frame. Anything else after a request in doubt, and the first
    // request of the next command, bring the line back to a known state
    // first.
    void beginCommand() { commandBegun_ = true; }
    bool ping(const std::string& destination);

    // One byte of a station's memory its model lists: a place the station
    // answers a read of, whatever it is (the main panel, an expander, a
    // keypad group, a panel that keeps no clock in its RAM).
    struct MemoryPlace {
        bool ram = false;
        int address = 0;
    };
    // Where a station may be read to bring the line back to a known state,
    // asked of the installation whenever a probe goes out, so that a
    // component added while connected has its places too. A station with
    // none is read at the clock's RAM.
    using ProbePlaces = std::function<std::vector<MemoryPlace>(unsigned char station)>;
    void setProbePlaces(ProbePlaces places) { probePlaces_ = std::move(places); }
    // Every transmission of a probe as it went on the line and while, the
    // latest last (the latest ProbeLogLimit of them).
    struct SentProbe {
        std::vector<unsigned char> frame;
        int64_t from = 0;
        int64_t until = 0;
    };
    const std::deque<SentProbe>& probeTransmissions() const { return probeLog_; }
    static constexpr int ProbeLogLimit = 4096;

    const std::string& getLastError() const { return lastError_; }
    bool isTimedOut() const { return timedOut_; }
    bool isStarted() const { return started_; }
    // Parameter bytes of the current reply; count is always set, 0 (with an
    // empty but valid buffer) for an ACK, a NAK or no reply.
    const unsigned char* getReplyData(int& count) const;
    const unsigned char* getReply() const { return reply_.data(); }
    int getReplyLength() const { return replyLength_; }

    // The main panel answers at the connection's own address as at its bus
    // address: one station, with one sequence bit, under two numbers.
    void setMainStation(unsigned char connectionAddress, unsigned char busAddress);

    // Keep-alive destination and the controller's count of failed slow ticks.
    void setPingDestination(const std::string& destination) { pingDestination_ = destination; }
    const std::string& getPingDestination() const { return pingDestination_; }
    int getPollFailures() const { return pollFailures_; }
    void setPollFailures(int count) { pollFailures_ = count; }

    unsigned char getOwnAddress() const { return ownAddress_; }
    unsigned char getDestination() const { return destination_; }
    int getSequenceBit() const { return sequenceBit_; }
    const unsigned char* getTransmitFrame() const { return transmit_.data(); }
    int getTransmitLength() const { return transmitLength_; }
    int getQueueSize() const { return static_cast<int>(queue_.size()); }

    // Frame builders: each writes one complete request (start byte 0x16) into
    // the transmit buffer and sets the destination whose acknowledgement
    // send() waits for. Memory address texts are four hexadecimal digits,
    // high byte first; a shorter text is padded with '0' on the left in the
    // caller's own string. A destination that names no station (above 3F;
    // only the Control builders send to the broadcast address, by their flag)
    // is refused: false, "Not valid bus address: ...", nothing to send.
    bool buildReadFrame(unsigned char destination, unsigned char addressHigh, unsigned char addressLow,
                        bool ram, int count, int offset);
    bool buildRead(const std::string& destination, std::string& address, bool ram, int count);
    bool buildReadOffset(const std::string& destination, std::string& address, bool ram, int count,
                         int offset);
    bool buildReadWirelessState(const std::string& destination, int count);
    bool buildReadRelayStates(const std::string& destination, int count);
    bool buildReadOutputStates(const std::string& destination, int count);
    bool buildReadAnalogMeasures(const std::string& destination, int count);
    bool buildReadEventPointer(const std::string& destination);
    bool buildReadDateTime(const std::string& destination);
    bool buildBlockRead(const std::string& destination, std::string& baseAddress, bool byteAddressed,
                        int itemIndex, int itemSize, int itemCount);
    bool buildReadFlash(const std::string& destination, std::string& address, int blockCount);

    bool buildWrite(const std::string& destination, std::string& address, bool ram,
                    const unsigned char* data, int count, int offset);
    bool buildSetDateTime(const std::string& destination, const unsigned char* clock);
    bool buildFlashWrite(const std::string& destination, std::string& address, const unsigned char* data,
                         int count);
    bool buildEraseFlashAddress(const std::string& destination, std::string& address);
    bool buildEraseFlashPage(const std::string& destination, int page);

    bool buildLogin(const std::string& destination, const std::string& installerCode, bool callback);
    bool buildResolveAddress(const std::string& destination, std::string& keypadAddress, bool userCode);
    bool buildApply(const std::string& destination, bool broadcast);
    bool buildControl(const std::string& destination, unsigned char controlCode, bool broadcast);
    bool buildEndSession(const std::string& destination);
    bool buildPhoneTest(const std::string& destination);

    bool buildZoneBypass(const std::string& destination, unsigned char zoneMask, bool firstGroup);
    bool buildArm(const std::string& destination, unsigned char areaMask);
    bool buildDisarm(const std::string& destination, unsigned char areaMask);
    bool buildOutputEnable(const std::string& destination, int index);
    bool buildOutputDisable(const std::string& destination, int index);
    bool buildRelayEnable(const std::string& destination, int index);
    bool buildRelayDisable(const std::string& destination, int index);
    bool buildStateRequest(const std::string& destination);

    // Clears the source flag of the frame in the transmit buffer and seals
    // its CRC again.
    void clearSourceFlag();

    // The station byte of a destination text: its last two characters as
    // hexadecimal digits.
    static unsigned char addressFromText(const std::string& text);
    // CRC-16/XMODEM of count bytes into out[0] (high) and out[1] (low).
    static void crc16(const unsigned char* data, int count, unsigned char* out);

private:
    using Buffer = std::array<unsigned char, Frame::BufferSize>;
    using Bytes = std::vector<unsigned char>;

    // Searches the queue for the answer to a request to address: the oldest
    // ACK or NAK from it (or station 0) ahead of any data, else the data
    // frame of an awaited code ranked best (replyRank_); copies it into the
    // current reply and, with remove, takes it out of the queue.
    bool takeReply(unsigned char address, bool remove);
    void queueFrame(const unsigned char* frame, int length);
    bool checkAbort();
    void removeReplyFromQueue();
    // Reads what the line has brought before a request goes out and drops
    // it all, data frames, ACKs and NAKs: the panel answers only what it has
    // received, so these answer earlier requests (a late reply, the answer
    // to a repeat, a second ACK of a slow panel). When the last exchange
    // leaves the line in doubt, the line is first brought back to a known
    // state. Before a request that makes a station carry something out,
    // when frames went to another station since the last to this one, the
    // station is read first: a panel whose stations each keep a sequence
    // bit of their own may hold the bit this request carries, and would
    // take it for a repeat, acknowledge it and not carry it out. False on
    // Cancel, a lost line, or a line that stays in doubt.
    bool dropEarlierReplies();
    // The request in the transmit buffer makes its station carry something
    // out (a write, a control, a remote command), where a read only asks.
    bool carriesOut() const;
    // Asks the station of the next request for one byte of a place its
    // model lists, a place no read sent lately read: whatever answers those
    // reads (late, or again for a request taken for a repeat) echoes
    // another address, so that only the probe's own answer echoes its
    // place, whatever station it names, whatever memory kind and byte
    // count it gives. Each transmission goes afresh with the other bit and
    // is awaited while the station still sends, the whole no longer than
    // any read that meets silence. Everything that comes before its answer
    // is let go; a probe not answered for every transmission leaves the
    // line in doubt, and the next probe, at another place, settles it.
    // False when it is not answered ("No response"), refused at every
    // transmission ("Refused by the panel (NAK)"), or on the line's own
    // error.
    bool resync();
    // One read of a probe: one byte, where and in which memory.
    using ProbeRead = MemoryPlace;
    ProbeRead probeFor(unsigned char station) const;
    enum class ProbeOutcome { Answered, Unanswered, Refused, Failed };
    // One probe, sent up to three times; each transmission awaited while
    // the station in doubt still sends, within a bound.
    ProbeOutcome probeOnce(unsigned char station, const ProbeRead& probe);
    // The received frame answers the probe being awaited: memory data to
    // us echoing its place.
    bool isProbeAnswer(const unsigned char* frame, int length) const;
    // The address a memory reply echoes, as its first two parameter bytes
    // give it (the top three bits of the first hold its byte count).
    static int echoedAddress(const unsigned char* parameters);
    // The frame in the transmit buffer has gone out for the first time: what
    // answers it is counted from now on.
    void trackNewRequest();
    // The request in the transmit buffer asks the same as our last one, a
    // read answered in one frame that went out once and timed out, within
    // the same command.
    bool asksTheSameAgain(bool firstOfCommand) const;
    // The frame being sent is answered by the panel's data instead of an
    // ACK: a request without source flag that writes nothing.
    bool answeredByData() const;
    // The received frame acknowledges our last frame: an ACK from its station
    // (or station 0), or, for a frame answered by data, that data. Only such
    // a frame moves the sequence bit.
    bool acknowledgesLastFrame(const unsigned char* frame) const;
    // Panels differ in the bit their ACKs carry: the bit of the frame they
    // acknowledge, its inverse, or one of their own. Learnt per station from
    // the ACKs taken for writes sent once; once one relation holds for
    // frames of either bit, five times for every time against it, an ACK whose bit
    // belongs to another frame (a second ACK of the last one, coming while
    // the next is lost) is never taken for this frame's. A stale ACK taken
    // before that counts against it once, and a panel whose ACKs carry a
    // bit of their own never shows one relation for both bits.
    void learnAckBit(const unsigned char* ack);
    bool acknowledgesAnotherFrame(const unsigned char* ack) const;
    // One read of the link; the number of bytes it brought (-1: lost).
    int pollOnce(int elapsedMs);
    // The frames of one whole answer to the request in the transmit buffer:
    // eight data bytes to a memory reply, a flash block to a flash reply.
    int framesOfOneAnswer() const;
    void handleFrame(const unsigned char* frame, int length);
    void sendAckOrNak(unsigned char start, unsigned char frameSource);
    void logFrame(char marker, const unsigned char* frame, int length);
    void sleep(int milliseconds);
    void connectionLost();
    int pollStep() const;

    // Builder helpers.
    void beginFrame(unsigned char destination, unsigned char command, bool sourceFlag);
    void beginBroadcastFrame(unsigned char command);
    void beginFlashFrame(const std::string& destination, std::string& address, unsigned char command);
    // Seals the frame begun; false, with nothing to send, when it was begun
    // for a byte that names no station.
    bool finishFrame(int length);
    bool buildRemote(const std::string& destination, unsigned char code, unsigned char value,
                     unsigned char group, bool localRule);
    bool buildFixedRamRead(const std::string& destination, int address, int count, int offset);
    bool isLocalLink() const;
    static void padAddress(std::string& address);
    static void addressBytes(std::string& address, unsigned char& high, unsigned char& low);

    Buffer transmit_{};
    int transmitLength_ = 0;
    // The frame being built names no station: it is not finished.
    bool noStation_ = false;
    Buffer reply_{};
    int replyLength_ = 0;
    CFrameAssembler assembler_;
    std::deque<std::vector<unsigned char>> queue_;
    // The last data frame queued, so that the panel's repeat of it (after
    // our ACK went astray) is acknowledged but not handed out twice.
    std::vector<unsigned char> lastDataQueued_;
    std::string lastError_;
    unsigned char destination_ = 0;
    unsigned char ownAddress_ = 0x10;
    // No code matches before the first waitReply().
    int awaited_[3] = {-1, -1, -1};
    int idleSilence_ = 0;
    bool started_ = false;
    int sequenceBit_ = 0;
    // Our last frame, from its first transmission until the engine stops:
    // the station it went to, the bit it carried, whether the panel's data
    // answers it (a write is answered by an ACK alone), and whether one was
    // sent. What acknowledges it gives the next frame the other bit.
    unsigned char awaitedFrom_ = 0;
    int sentBit_ = 0;
    bool lastAnsweredByData_ = false;
    bool answerable_ = false;
    // The answers our last frame is owed, when the panel's data answers it:
    // frames of one answer, transmissions made, data frames from its station
    // since the first, when the last of them came (or the last transmission
    // left), and whether its answer was distrusted.
    int framesPerAnswer_ = 0;
    int transmissionsMade_ = 0;
    int answerFramesCame_ = 0;
    int64_t lastAnswerAt_ = 0;
    bool answerDistrusted_ = false;
    // ACKs from its station since its first transmission (what tells
    // whether a request answered by an ACK alone got one for each
    // transmission); and whether it went without a whole answer
    // (no acknowledgement, no reply within the reply wait, Cancel).
    int acksCame_ = 0;
    bool unanswered_ = false;
    // Our last request as it was first sent; whether the next request is
    // the first of a command; and a doubt that a read asked again left for
    // the next request to settle.
    Buffer lastRequest_{};
    int lastRequestLength_ = 0;
    bool commandBegun_ = true;
    // The probe being awaited (while probing_), and whether its answer
    // came.
    bool probing_ = false;
    ProbeRead probe_;
    bool probeAnswered_ = false;
    std::deque<SentProbe> probeLog_;
    // The addresses the latest reads (probes too) asked, the latest last:
    // what may still come echoing them, late or answered again.
    std::deque<int> recentReads_;
    // The station our last frame went to (-1: none since the start).
    int lastStation_ = -1;
    unsigned char mainAlias_ = 0;
    unsigned char mainStation_ = 0;
    bool mainAliased_ = false;
    // The station a destination names, the main panel's two numbers one.
    int stationOf(unsigned char destination) const;
    // Frames from the station of our last frame to us, ACKs and data (what
    // tells a wait that the station in doubt still sends), and its NAKs.
    int stationFrames_ = 0;
    int naksCame_ = 0;
    // A keep-alive goes without a probe while the line is in doubt: frames
    // from its station that do not acknowledge it mean it was taken for a
    // repeat, and its next transmission goes afresh with the other bit.
    bool pingInDoubt_ = false;
    ProbePlaces probePlaces_;
    struct AckBits {
        // ACKs seen, by the bit of the frame acknowledged and by the ACK's
        // bit XOR that bit.
        int seen[2][2] = {{0, 0}, {0, 0}};
        // The relation that holds, or -1.
        int relation() const;
    };
    std::map<unsigned char, AckBits> ackBits_;
    // How the reply takeReply found ranks: 0 for an ACK or NAK and for data
    // to us from the station asked with the first code awaited.
    int replyRank_ = 0;
    // By station asked and first code awaited: whether its last reply came
    // as asked (its station, that code).
    std::map<int, bool> answersAsAsked_;
    bool doubtCarried_ = false;
    bool timedOut_ = false;
    bool sending_ = false;
    bool polling_ = false;
    CLink* link_ = nullptr;
    std::string pingDestination_;
    CLog* log_ = nullptr;
    ITimer* linkTimer_ = nullptr;
    ITimer* pollTimer_ = nullptr;
    IEventPump* pump_ = nullptr;
    IProgress* progress_ = nullptr;
    int* progressCounter_ = nullptr;
    IClock* clock_ = nullptr;
    int pollFailures_ = 0;
};
