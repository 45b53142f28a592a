#pragma once
// A panel of our own for testing the program: it takes the bytes the program
// writes, assembles and checks its frames, acknowledges them as a panel does
// and answers every request of the command set from its memory images, its
// live state and its event ring. Faults can be injected per test, and every
// frame received is recorded so that a test can assert on exactly what the
// program sent.
//
// The panel itself knows no clock: every call carries the present time in
// ms (virtual time in tests, the real clock behind a TCP server or a
// pseudo-terminal), and its answers become readable at their due time. Its
// own date and time run on from the moment they were set by that same time.
// All public operations lock the panel, so a server thread and a test may use
// it side by side.

#include "link/CFrameAssembler.h"
#include "tools/panelsim/ISimEndpoint.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CPanelSim : public ISimEndpoint {
public:
    using Bytes = std::vector<unsigned char>;

    // Sizes of the memory images.
    static constexpr int MemorySize = 0x10000;
    static constexpr int FlashSize = 0x100000;   // 65536 blocks of 16 bytes
    static constexpr int FlashSectorSize = 4096;
    // Address the panel answers from when a fault asks for a stranger.
    static constexpr unsigned char ForeignAddress = 0x25;

    // Faults, each counting down one per frame it spoils.
    struct Faults {
        int silence = 0;          // frames received and left without any answer
        int silenceAfter = 0;     // frames answered as usual before the silence begins
        int nak = 0;              // good frames answered with NAK and not carried out
        int drop = 0;             // data replies not sent (the ACK still goes)
        int dropAfter = 0;        // data replies sent as usual before the drop begins
        int emptyReply = 0;       // data replies replaced by a NAK, the request
                                  // acknowledged first: a reply without data
        int badCrc = 0;           // frames sent with a broken CRC
        int foreignSource = 0;    // frames sent from ForeignAddress
        int foreignDestination = 0;  // frames sent to ForeignAddress
        int repeat = 0;           // data replies sent twice, the second as a 0x02 repeat
        int truncate = 0;         // data replies cut after truncateTo bytes
        int truncateTo = 7;
        int wrongEcho = 0;        // memory-read replies echoing another address
        // Every reply to a memory read carries the offset byte of the
        // request, not that of its own first byte: a panel whose replies
        // tell their place only by the order they come in.
        bool repeatOffset = false;
        // The next reads answered in more than one reply send them last
        // first; or their first reply twice, one after the other, ahead of
        // the rest.
        int reverseReplies = 0;
        int firstReplyTwice = 0;
        // Reads answered in several replies whose first reply is followed by
        // a late answer to a read of the same address at an offset four bytes
        // further (one reply, offset byte and data as for that read).
        int strayOffsetReply = 0;
        int delayMs = 0;          // every answer leaves this much later
        bool closed = false;      // the connection reports lost from now on
        // The closeAtRequest-th request from now on is carried out and
        // acknowledged; then the line closes before any data reply leaves
        // (0: no such loss).
        int closeAtRequest = 0;
        // Data replies sent once more, afresh, lateDuplicateMs after the
        // first: the panel's answer to a request the program repeated because
        // the first answer came after its acknowledgement wait.
        int lateDuplicate = 0;
        int lateDuplicateMs = 2100;
        // Every memory-read reply echoes another address and is sent again,
        // afresh, every wrongEchoResendMs until the next request comes.
        bool persistentWrongEcho = false;
        int wrongEchoResendMs = 400;
        // The line brings filler bytes without end, as a peer that is no
        // panel does (a wrong host or port).
        bool flood = false;
        // The next writes (memory or flash data) are followed by a copy,
        // afresh, of the panel's last data reply, ahead of their ACK (if the
        // write is answered at all): a late reply that comes while the
        // program waits for the ACK.
        int replyBeforeAck = 0;
        // A slow panel: each of the next requests keeps it busy for busyMs,
        // longer than the program's acknowledgement wait; what it answers
        // meanwhile, to the request and to the program's repeat of it,
        // goes out when it is free, one answer after the other.
        int busy = 0;
        int busyMs = 2050;
        // A panel slower than the program's acknowledgement wait, on a slow
        // line: each of the next lateAnswer requests is answered lateAnswerMs
        // after it came, so that the program repeats it, and the repeat is
        // answered as well, once the first answer has left. Until both have
        // left the panel sends one frame after the other, each reply
        // lateReplyGapMs after the one before: what it answers meanwhile
        // (the program's next request) waits its turn behind them.
        // A line that stalls past the program's last repeat: nothing the
        // panel sends for each of the next holdAnswers requests (nor for
        // their repeats) leaves until a request that is none of theirs
        // comes; then it all leaves, ahead of that request's answer. The
        // first holdAnswersAfter requests are answered as usual.
        int holdAnswers = 0;
        int holdAnswersAfter = 0;
        int lateAnswer = 0;
        // Requests answered as usual before the late ones begin, so that
        // any request of a command can be the one answered late.
        int lateAnswerAfter = 0;
        int lateAnswerMs = 2100;
        int lateReplyGapMs = 100;
        // Time between the ACKs of late answers (0: each leaves with what
        // goes before it).
        int lateAckGapMs = 0;
        // Before it answers the program's repeat of each of the next
        // changeBeforeRepeat reads, the memory they read moves: the lowest
        // bit of every byte read flips.
        int changeBeforeRepeat = 0;
        // The panel holds the sequence bit as a panel that spots repeats
        // does: a frame carrying the bit of the last frame it carried out
        // is a repeat, acknowledged and not carried out (a read the same as
        // that frame is answered again). Its ACKs and data answers carry the
        // bit of the request they answer.
        bool holdSequence = false;
        // With holdSequence: the answers carry the bit the panel expects
        // next instead, the inverse of the request's.
        bool answerNextBit = false;
        // With holdSequence: each station (the main panel, a keypad group,
        // an expander) holds a bit and a last frame carried out of its own,
        // as a panel does whose stations each spot repeats themselves.
        bool holdSequencePerStation = false;
        // ACKs sent with the broadcast address (0x40) in byte 1 in place of
        // the address of the station they answer, the sequence bit beside it.
        int broadcastAck = 0;
        // Reads that the panel's data answers (Read, Login and the state
        // request, without source flag) are acknowledged as well: ahead of
        // their data, or after it.
        enum class ReadAck { None, First, AfterData };
        ReadAck readAck = ReadAck::None;
        // Time between a request's ACK and its data (0: both leave at once
        // and arrive in one read).
        int ackGapMs = 0;
        // The next reads answered in more than one reply leave a copy of
        // their first reply behind, which comes afresh when the next read
        // arrives, ahead of that read's answer.
        int firstReplyCopy = 0;
        // Copies of the data reply the program acknowledged last, each sent
        // afresh pauseCopyMs after that ACK (also when the fault is set after
        // the ACK). 500 ms falls in the pause a program on TCP/IP takes
        // between the last reply of one code read and its next read request.
        int pauseCopy = 0;
        int pauseCopyMs = 500;
        // With holdSequence: a frame carrying the held bit that is not the
        // frame carried out last is answered with the panel's last answer
        // again (its last data frame, as a repeat), not with an ACK.
        bool repeatAnswersLast = false;
        // RAM reads of the clock's bytes (0003-0005): the main panel leaves
        // them unanswered, or refuses them with NAK; every other station (a
        // keypad group, an expander) leaves them unanswered.
        bool mainIgnoresClockReads = false;
        bool mainRefusesClockReads = false;
        bool stationsIgnoreClockReads = false;
        // Another station on the bus broadcasts a frame every this many ms
        // (0: none).
        int broadcastEveryMs = 0;
        // What a held line lets go leaves one frame every this many ms, not
        // all at once (0: at once).
        int trickleMs = 0;
        // The next writes are acknowledged twice, the second ACK this many
        // ms after the first.
        int ackTwice = 0;
        int ackTwiceAfter = 0;  // writes acknowledged once before
        int ackTwiceMs = 100;
        // The conventions a panel may choose for its replies: the station
        // every data reply names as its source (-1: the station asked), the
        // kind byte of every memory reply (0: the memory read), and a
        // memory reply's byte count left out of its first parameter byte.
        int answerFrom = -1;
        unsigned char readsAnsweredAs = 0;
        bool countBitsClear = false;
    };

    // One frame as the panel received it.
    struct Received {
        Bytes bytes;
        bool crcGood = false;
        int64_t time = 0;
    };

    CPanelSim();

    // Configuration.
    // The installer code, four hexadecimal digits. Once its place is known
    // it is written there, else the panel keeps it apart.
    void setInstallerCode(const std::string& code);
    // Where the main component keeps its installer code: two bytes of its
    // EEPROM, as the model places the code. From then on a login is checked
    // against what is stored there, so a code the program sends is the one
    // the next login needs.
    void placeInstallerCode(int eepromAddress);
    // A component's bus address. The main component (0) also answers on its
    // local address 0x00 and on the address of the connection type the
    // program logged in by (0x12 for CSD and GPRS, 0x15 for TCP/IP; before
    // any login, on both): on another connection these belong to the bus
    // like any address.
    void setBusAddress(unsigned char address, int component = 0);
    // A further component on the bus with its own memory; its index.
    int addComponent(unsigned char address);
    // Index of the component at this bus address, or -1.
    int componentAt(unsigned char address) const;
    // Byte-level access to a component's images (0 = main).
    void writeEeprom(int address, const Bytes& bytes, int component = 0);
    Bytes readEeprom(int address, int count, int component = 0) const;
    void writeRam(int address, const Bytes& bytes, int component = 0);
    Bytes readRam(int address, int count, int component = 0) const;
    void writeFlash(int address, const Bytes& bytes, int component = 0);
    Bytes readFlash(int address, int count, int component = 0) const;
    // The present EEPROM becomes the factory programming.
    void storeFactory(int component = 0);
    // Descriptor answered for a keypad address.
    void setDescriptor(int keypadAddress, unsigned char b0, unsigned char b1, int component = 0);

    // What a component keeps while the panel is off: its programming (EEPROM,
    // the factory programming and the RAM the battery keeps), its flash and
    // the slot its event ring writes next.
    struct Memory {
        unsigned char address = 0;
        Bytes eeprom;
        Bytes factory;
        Bytes ram;
        Bytes flash;
        int eventPointer = 0;
    };
    int componentCount() const;
    Memory memory(int component) const;
    // Puts back what memory() gave; an image of another size is left as it is.
    void restoreMemory(const Memory& memory, int component);

    // Live state.
    void setStatusBlock(const Bytes& tenBytes, int component = 0);
    Bytes statusBlock(int component = 0) const;
    // The clock (hour, minute, second, day, month, year after 2000) is set
    // at the latest time the panel was told and runs on from there; a
    // component whose clock was never set starts at the first time told.
    void setClock(const Bytes& sixBytes, int component = 0);
    // The clock as it reads at the latest time the panel was told.
    Bytes clock(int component = 0) const;
    // The clock as the panel last answered a read of it (empty before).
    Bytes clockAnswered(int component = 0) const;
    void setOutputs(const Bytes& bytes, int component = 0);
    void setRelays(const Bytes& bytes, int component = 0);
    void setAnalog(const Bytes& bytes, int component = 0);
    void setWireless(const Bytes& bytes, int component = 0);
    // Event ring in programming memory (EEPROM) or flash, record by record;
    // the event pointer is the next slot the panel would write.
    void setEventRing(bool inFlash, int address, int bytesPerEvent, int capacity, int component = 0);
    void addEvent(const Bytes& record, int component = 0);
    int eventPointer(int component = 0) const;

    // Faults for the frames to come. faults() is for a panel used on the
    // test's own thread (in-process line); while a server thread runs,
    // setFaults() hands them over under the panel's lock.
    Faults& faults() { return faults_; }
    void setFaults(const Faults& faults);

    // Traffic. input: bytes the program wrote. output: bytes due by now,
    // at most max; -1 once the connection is closed.
    void input(const unsigned char* data, int count, int64_t now) override;
    int output(unsigned char* data, int max, int64_t now) override;
    bool hasOutput() const;
    // Time at which the next queued byte becomes due, or -1.
    int64_t nextDue() const;
    // Forgets frames in progress and queued answers (a new connection).
    void resetLine();

    // What happened.
    std::vector<Received> received() const;
    // Good data frames received with this command byte.
    std::vector<Bytes> receivedCommands(unsigned char command) const;
    void clearReceived();
    bool isLoggedIn() const;
    bool callbackRequested() const;
    void clearCallbackRequest();
    // Control frames with this code carried out (a broadcast counts once for
    // every component it reaches).
    int controlCount(unsigned char controlCode) const;

private:
    struct Component {
        unsigned char address = 0;
        Bytes eeprom;
        Bytes factory;
        Bytes ram;
        Bytes flash;
        std::map<int, std::pair<unsigned char, unsigned char>> descriptors;
        Bytes status = Bytes(10, 0);
        Bytes clock = Bytes(6, 0);
        // Time at which clock was set; -1 until a time is known.
        int64_t clockSetAt = -1;
        Bytes clockAnswered;
        Bytes outputs;
        Bytes relays;
        Bytes analog;
        Bytes wireless;
        bool eventsInFlash = false;
        int eventAddress = 0;
        int bytesPerEvent = 0;
        int eventCapacity = 0;
        int eventPointer = 0;
    };
    struct Pending {
        int64_t due;
        Bytes bytes;
        size_t taken = 0;
        // A copy of a persistent wrong echo, withdrawn by the next request.
        bool resend = false;
    };

    Component* componentFor(unsigned char address);
    // Notes which station the program takes for the main panel from the
    // destination of its login.
    void noteLoginStation(unsigned char address);
    Component& component(int index);
    const Component& component(int index) const;
    void handleFrame(const Bytes& frame, int64_t now);
    void carryOut(Component& c, const Bytes& frame, unsigned char answerFrom, unsigned char programAddress,
                  bool answerIsAck, int64_t now);
    // The bit a panel that holds the sequence bit gives its answers.
    int heldAnswerBit() const;
    void sendAck(unsigned char start, unsigned char to, unsigned char from, int64_t now);
    void sendData(unsigned char to, unsigned char from, unsigned char command, const Bytes& parameters,
                  int64_t now);
    void queueFrame(Bytes frame, bool data, int64_t now);
    // Puts a frame on the line at its due time, after every frame due no later.
    void schedule(int64_t due, Bytes frame, bool resend = false);
    // The broadcasts of another station due by now, put on the line.
    void scheduleBroadcasts(int64_t now);
    // A RAM read of the clock's bytes this station leaves unanswered (or,
    // with refuse, answers with NAK).
    bool ignoresClockRead(const Component& c, const Bytes& frame, bool& refuse) const;
    // Puts the copy of the pause fault on the line once it is asked for.
    void schedulePauseCopy();
    // The same data frame sent afresh: the next sequence bit, a new CRC.
    Bytes afresh(const Bytes& frame);
    Bytes readMemory(const Component& c, bool ram, int address, int offset, int count, int64_t now) const;
    // The list a live value at a RAM address is kept in (the clock as it was
    // last set), or null.
    template <typename C>
    static auto* liveValues(C& c, int address);
    // The memory a read request reads moves: the lowest bit of each of its
    // bytes flips.
    void moveReadMemory(Component& c, const Bytes& request);
    // Keeps the latest time told; clocks never set start running from it.
    void noteTime(int64_t now);
    std::string storedInstallerCode() const;
    static Bytes slice(const Bytes& image, int address, int count);
    static void store(Bytes& image, int address, const unsigned char* data, int count);
    Bytes stateReply(const Component& c) const;
    void applyRemote(Component& c, const Bytes& p);

    mutable std::mutex mutex_;
    std::vector<Component> components_;
    std::string installerCode_ = "1234";
    int installerCodeAddress_ = -1;
    int64_t latest_ = -1;
    Bytes lastSentData_;
    Faults faults_;
    CFrameAssembler assembler_;
    int64_t lastInput_ = 0;
    std::deque<Pending> pending_;
    // The request that closes the line was just handled: only the first
    // answer it queued (from this position) may still leave.
    bool closeQueued_ = false;
    size_t closeFrom_ = 0;
    // The line closes once what may still leave has left.
    bool closing_ = false;
    std::vector<Received> received_;
    Bytes lastExecuted_;
    // The end of the busy spell of a slow panel.
    int64_t busyUntil_ = 0;
    // While the answers of a late-answered request are on their way: when
    // the last frame queued leaves (the first answer's first reply leaves a
    // reply gap after this).
    bool lateSpell_ = false;
    int64_t lateLastDue_ = 0;
    // While a request's answers are held: that request, and what it and
    // its repeats would have sent.
    bool holding_ = false;
    Bytes heldRequest_;
    std::vector<Bytes> held_;
    // The first reply of a read, kept for the next read.
    Bytes firstReplyKept_;
    // The data reply the program acknowledged last, and when.
    Bytes lastAcknowledged_;
    int64_t lastAckAt_ = 0;
    int sequenceBit_ = 0;
    // When the other station broadcasts next (-1: not yet timed).
    int64_t nextBroadcast_ = -1;
    // When the last frame of a trickled backlog leaves.
    int64_t trickleUntil_ = 0;
    // With holdSequence: the bit of the last frame carried out (-1: none
    // since the line or the session began) and of the request being answered.
    int heldBit_ = -1;
    int answerBit_ = 0;
    // With holdSequencePerStation: the bit and the last frame carried out
    // of each station but the one whose are in heldBit_ and lastExecuted_
    // (by component index).
    struct HeldSequence {
        int bit = -1;
        Bytes lastExecuted;
    };
    std::map<int, HeldSequence> stationSequences_;
    // The station whose bit and last frame heldBit_ and lastExecuted_ hold.
    int sequenceStation_ = 0;
    // Makes heldBit_ and lastExecuted_ those of the station at this index.
    void useStationSequence(int station);
    bool loggedIn_ = false;
    // The connection type's address the last login came to, or -1 for a
    // login to the main component's own bus address (the local bus); every
    // connection type's address until a login comes.
    static constexpr int AnyLoginStation = 0x100;
    int loginStation_ = AnyLoginStation;
    bool callbackRequested_ = false;
    std::map<unsigned char, int> controls_;
};
