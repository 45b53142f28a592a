#include "link/CProtocol.h"

#include "link/CLink.h"
#include "link/CLog.h"
#include "link/OperationProgress.h"
#include "link/ProtocolCodes.h"
#include "platform/IClock.h"
#include "platform/IEventPump.h"
#include "platform/ITimer.h"
#include "platform/SystemClock.h"

#include <algorithm>
#include <cstring>

namespace {

// After a good data frame the panel needs a moment before our ACK.
constexpr int PauseBeforeAck = 10;
// Where a request says how much it reads: the byte count of a memory read,
// the block count of a flash read.
constexpr int ReadCountIndex = 7;
constexpr int FlashBlocksIndex = 6;
constexpr int PauseAfterReply = 100;
constexpr int BroadcastSpacing = 500;
constexpr int NakPauseModem = 50;
constexpr int NakPause = 20;
// A station whose model lists no place of its memory is read at the clock's
// RAM, a byte beyond its first.
constexpr int ClockProbeAddresses[] = {RamAddress::DateTime + 1, RamAddress::DateTime + 2,
                                       RamAddress::DateTime + 3};
// The reads whose answers may still come: those sent lately, the one the
// panel answered last among them.
constexpr int RecentReadsKept = 6;
// Reply echoes carry 13 address bits.
constexpr int EchoAddressMask = 0x1FFF;
// Transmissions of a probe.
constexpr int Probes = 3;
constexpr int ProbeWaitsWhileFramesCome = 3;
// Probes in a row before a request, while each is answered and the line
// stays in doubt.
constexpr int ProbeRounds = 3;
const char* const RefusedText = "Refused by the panel (NAK)";
// ACKs of frames of each bit, all agreeing, before their bit is trusted to
// tell which frame they acknowledge.
constexpr int AckBitsToLearn = 3;

}  // namespace

CProtocol::CProtocol() : clock_(&SystemClock::instance()) {}

CProtocol::~CProtocol()
{
    if (started_ && link_)
        link_->disconnect();
    if (linkTimer_)
        linkTimer_->stop();
    if (pollTimer_)
        pollTimer_->stop();
    queue_.clear();
}

void CProtocol::setTimers(ITimer* linkTimer, ITimer* pollTimer)
{
    linkTimer_ = linkTimer;
    pollTimer_ = pollTimer;
}

void CProtocol::setProgress(IProgress* progress, int* counter)
{
    progress_ = progress;
    progressCounter_ = counter;
}

void CProtocol::setClock(IClock* clock)
{
    clock_ = clock ? clock : &SystemClock::instance();
}

void CProtocol::crc16(const unsigned char* data, int count, unsigned char* out)
{
    uint16_t crc = Frame::crc16(data, count);
    out[0] = static_cast<unsigned char>(crc >> 8);
    out[1] = static_cast<unsigned char>(crc & 0xFF);
}

void CProtocol::start(unsigned char ownAddress)
{
    if (linkTimer_)
        linkTimer_->start(LinkTimerPeriod);
    if (pollTimer_)
        pollTimer_->start(PollTimerPeriod);
    started_ = true;
    transmitLength_ = 0;
    replyLength_ = 0;
    sequenceBit_ = 0;
    answerable_ = false;
    answerFramesCame_ = 0;
    acksCame_ = 0;
    unanswered_ = false;
    answerDistrusted_ = false;
    doubtCarried_ = false;
    probing_ = false;
    pingInDoubt_ = false;
    ackBits_.clear();
    answersAsAsked_.clear();
    recentReads_.clear();
    lastStation_ = -1;
    commandBegun_ = true;
    assembler_.reset();
    idleSilence_ = 0;
    lastDataQueued_.clear();
    if (ownAddress != AddressByLinkType) {
        ownAddress_ = ownAddress;
        return;
    }
    switch (link_ ? link_->getType() : 0) {
    case ConnectionType::Local: ownAddress_ = StationAddress::OwnLocal; break;
    case ConnectionType::Modem: ownAddress_ = StationAddress::OwnModem; break;
    case ConnectionType::CSD:
    case ConnectionType::TCPIP:
    case ConnectionType::GPRS: ownAddress_ = StationAddress::OwnDataCall; break;
    case ConnectionType::CRALINK: ownAddress_ = StationAddress::OwnCraLink; break;
    default: break;
    }
}

void CProtocol::stop()
{
    if (linkTimer_)
        linkTimer_->stop();
    if (pollTimer_)
        pollTimer_->stop();
    clearQueue();
    started_ = false;
    transmitLength_ = 0;
    replyLength_ = 0;
    answerable_ = false;
    assembler_.reset();
}

void CProtocol::clearQueue()
{
    queue_.clear();
}

int CProtocol::pollStep() const
{
    int step = link_ ? link_->getPollStep() : 20;
    return step > 0 ? step : 20;
}

void CProtocol::sleep(int milliseconds)
{
    clock_->sleep(milliseconds);
}

void CProtocol::logFrame(char marker, const unsigned char* frame, int length)
{
    if (!log_)
        return;
    log_->writeChar(marker);
    log_->writeHex(frame, length);
}

// ---------------------------------------------------------------- receiving

void CProtocol::poll(int elapsedMs)
{
    pollOnce(elapsedMs);
}

int CProtocol::pollOnce(int elapsedMs)
{
    if (!started_ || !link_ || polling_)
        return 0;
    polling_ = true;
    unsigned char bytes[Frame::BufferSize];
    int count = link_->receive(bytes, Frame::BufferSize);
    if (count < 0) {
        connectionLost();
    } else if (count == 0) {
        if (assembler_.inFrame()) {
            assembler_.silence(elapsedMs);
        } else {
            idleSilence_ += elapsedMs;
            if (idleSilence_ > IdleSilenceLimit) {
                clearQueue();
                replyLength_ = 0;
                idleSilence_ = 0;
            }
        }
    } else {
        for (int i = 0; i < count && started_; ++i) {
            if (assembler_.push(bytes[i]))
                handleFrame(assembler_.frame(), assembler_.length());
        }
        idleSilence_ = 0;
    }
    polling_ = false;
    return count;
}

bool CProtocol::dropEarlierReplies()
{
    const int sequenceBit = sequenceBit_;
    const bool firstOfCommand = commandBegun_;
    commandBegun_ = false;
    pingInDoubt_ = false;
    const bool isPing = transmit_[Frame::CommandIndex] == CommandCode::Ping;
    bool probe = false;
    if (doubtCarried_ || lineInDoubt()) {
        if (isPing) {
            // A keep-alive asks nothing: a late ACK of an earlier one tells
            // as much as its own. The doubt stays for the next request that
            // needs the line in a known state.
            doubtCarried_ = true;
            pingInDoubt_ = true;
        } else if (asksTheSameAgain(firstOfCommand)) {
            // The doubt stays for the request after this one to settle.
            doubtCarried_ = true;
        } else {
            probe = true;
        }
    }
    // The station's own bit is learnt from its answer to a read before it
    // is asked to carry anything out; a keep-alive carries nothing out.
    const int station = stationOf(destination_);
    if (!isPing && carriesOut() && lastStation_ >= 0 && lastStation_ != station)
        probe = true;
    if (probe) {
        if (!resync())
            return false;
        doubtCarried_ = false;
        // The panel takes the request after its answer to the probe as it
        // takes one after any answer.
        sleep(PauseAfterReply);
        if (const int pause = link_->pauseBefore(transmit_.data(), transmitLength_))
            sleep(pause);
    }
    for (int i = 0; i < DrainPolls && pollOnce(0) > 0; ++i) {
    }
    // A late acknowledgement of our last frame read now (or, before we sent
    // any, a fresh frame) moved the sequence bit, as it would have done had
    // it been read before the request was built.
    if (sequenceBit_ != sequenceBit && transmitLength_ > 0) {
        transmit_[1] = static_cast<unsigned char>((transmit_[1] & ~StationAddress::SequenceBit) |
                                                  (sequenceBit_ ? StationAddress::SequenceBit : 0));
        Frame::sealCrc(transmit_.data(), transmitLength_);
    }
    queue_.clear();
    return started_;
}

void CProtocol::setMainStation(unsigned char connectionAddress, unsigned char busAddress)
{
    mainAlias_ = connectionAddress & StationAddress::Mask;
    mainStation_ = busAddress & StationAddress::Mask;
    mainAliased_ = true;
}

int CProtocol::stationOf(unsigned char destination) const
{
    const unsigned char station = destination & StationAddress::Mask;
    return mainAliased_ && station == mainAlias_ ? mainStation_ : station;
}

bool CProtocol::carriesOut() const
{
    switch (transmit_[Frame::CommandIndex]) {
    case CommandCode::Read:
    case CommandCode::ReadFlash:
    case CommandCode::Login:
    case CommandCode::ResolveAddress:
    case CommandCode::Ping:
        return false;
    case CommandCode::RemoteCommand:
        return transmit_[Frame::HeaderLength] != RemoteCode::StateRequest;
    default:
        return true;
    }
}

bool CProtocol::asksTheSameAgain(bool firstOfCommand) const
{
    if (firstOfCommand || answerDistrusted_ || transmissionsMade_ > 1 || framesPerAnswer_ != 1 ||
        transmit_[Frame::CommandIndex] != CommandCode::Read || lastRequestLength_ != transmitLength_ ||
        (lastRequest_[Frame::CommandIndex] != CommandCode::Read))
        return false;
    // The same frame but for its start byte, sequence bit and CRC.
    return (lastRequest_[1] & StationAddress::Mask) == (transmit_[1] & StationAddress::Mask) &&
           std::equal(transmit_.begin() + 2, transmit_.begin() + transmitLength_ - 2, lastRequest_.begin() + 2);
}

bool CProtocol::lineInDoubt() const
{
    if (!started_ || !link_ || !answerable_)
        return false;
    if (unanswered_ || answerDistrusted_)
        return true;
    // Every transmission the panel took is answered: with its data, or with
    // an ACK when nothing else answers it. Fewer answers than transmissions
    // leave the rest on their way, or lost: which, nobody can tell.
    if (framesPerAnswer_ > 0)
        return answerFramesCame_ < transmissionsMade_ * framesPerAnswer_;
    return acksCame_ < transmissionsMade_;
}

void CProtocol::trackNewRequest()
{
    awaitedFrom_ = destination_ & StationAddress::Mask;
    sentBit_ = (transmit_[1] & StationAddress::SequenceBit) ? 1 : 0;
    lastAnsweredByData_ = answeredByData();
    answerable_ = true;
    framesPerAnswer_ = framesOfOneAnswer();
    transmissionsMade_ = 0;
    answerFramesCame_ = 0;
    acksCame_ = 0;
    answerDistrusted_ = false;
    // Until its answer, or its acknowledgement, comes.
    unanswered_ = true;
    lastRequest_ = transmit_;
    lastRequestLength_ = transmitLength_;
    lastStation_ = stationOf(awaitedFrom_);
    if (transmit_[Frame::CommandIndex] == CommandCode::Read) {
        // Its replies echo its address; a panel that lays them out as its
        // writes echoes the address plus the offset.
        const unsigned char* p = transmit_.data() + Frame::HeaderLength;
        const int address = ((p[0] << 8) | p[1]) & EchoAddressMask;
        recentReads_.push_back(address);
        if (p[4] != 0)
            recentReads_.push_back((address + p[4]) & EchoAddressMask);
        while (static_cast<int>(recentReads_.size()) > RecentReadsKept)
            recentReads_.pop_front();
    }
}

CProtocol::ProbeRead CProtocol::probeFor(unsigned char station) const
{
    std::vector<MemoryPlace> places;
    if (probePlaces_)
        places = probePlaces_(station & StationAddress::Mask);
    if (places.empty()) {
        for (int address : ClockProbeAddresses)
            places.push_back(MemoryPlace{true, address});
    }
    // A place none of the latest reads asked; failing that, none of the
    // fewer latest, down to the probe before.
    for (int kept = static_cast<int>(recentReads_.size()); kept >= 0; --kept) {
        for (const MemoryPlace& place : places) {
            const int echo = place.address & EchoAddressMask;
            if (std::find(recentReads_.end() - kept, recentReads_.end(), echo) == recentReads_.end())
                return place;
        }
    }
    return places.front();
}

int CProtocol::echoedAddress(const unsigned char* parameters)
{
    return ((parameters[0] << 8) | parameters[1]) & EchoAddressMask;
}

bool CProtocol::isProbeAnswer(const unsigned char* frame, int length) const
{
    if (!probing_ || !Frame::isDataStart(frame[0]) || length < Frame::HeaderLength + 2 + 2 ||
        (frame[1] & StationAddress::Mask) != ownAddress_)
        return false;
    const unsigned char command = frame[Frame::CommandIndex];
    return (command == CommandCode::DataRam || command == CommandCode::DataEeprom) &&
           echoedAddress(frame + Frame::HeaderLength) == (probe_.address & EchoAddressMask);
}

bool CProtocol::resync()
{
    const Buffer request = transmit_;
    const int requestLength = transmitLength_;
    const unsigned char station = destination_;
    bool answered = false;
    for (int round = 0; round < ProbeRounds; ++round) {
        const ProbeOutcome outcome = probeOnce(station, probeFor(station));
        probing_ = false;
        answered = outcome == ProbeOutcome::Answered;
        if (!answered) {
            if (outcome == ProbeOutcome::Unanswered)
                lastError_ = "No response";
            else if (outcome == ProbeOutcome::Refused)
                lastError_ = RefusedText;
            break;
        }
        // The probe's own repeats owe their answers like any request's:
        // one that went out twice and was answered once leaves the line in
        // doubt again, settled by the next probe, which reads another place
        // so that the answer still owed cannot stand for it.
        if (!lineInDoubt())
            break;
    }
    if (!started_)
        return false;
    transmit_ = request;
    transmitLength_ = requestLength;
    destination_ = station;
    return answered;
}

CProtocol::ProbeOutcome CProtocol::probeOnce(unsigned char station, const ProbeRead& probe)
{
    const int step = pollStep();
    // A probe that meets silence costs no more than any read: all its
    // transmissions and the reply wait of the last, shared among its own.
    const int slices = (link_->getAckTimeout() * Transmissions + link_->getReplyTimeout()) / step / Probes;
    buildReadFrame(station, static_cast<unsigned char>(probe.address >> 8),
                   static_cast<unsigned char>(probe.address & 0xFF), probe.ram, 1, 0);
    int refusals = 0;
    for (int transmission = 0; transmission < Probes; ++transmission) {
        if (const int pause = link_->pauseBefore(transmit_.data(), transmitLength_))
            sleep(pause);
        for (int i = 0; i < DrainPolls && pollOnce(0) > 0; ++i) {
        }
        queue_.clear();
        if (!started_)
            return ProbeOutcome::Failed;
        const int64_t sendingFrom = clock_->now();
        if (!link_->sendWithoutPause(transmit_.data(), transmitLength_)) {
            lastError_ = link_->getLastError();
            return ProbeOutcome::Failed;
        }
        if (transmission == 0) {
            trackNewRequest();
            probe_ = probe;
            probing_ = true;
            probeAnswered_ = false;
        }
        ++transmissionsMade_;
        lastAnswerAt_ = clock_->now();
        logFrame('>', transmit_.data(), transmitLength_);
        probeLog_.push_back(
            SentProbe{Bytes(transmit_.begin(), transmit_.begin() + transmitLength_), sendingFrom, clock_->now()});
        while (static_cast<int>(probeLog_.size()) > ProbeLogLimit)
            probeLog_.pop_front();
        const int stationBefore = stationFrames_;
        const int naksBefore = naksCame_;
        // The answers still on their way to earlier requests come first: the
        // wait runs on while the station in doubt still sends, up to a bound.
        // Other stations' frames (a bus of broadcasts) say nothing of it.
        int quiet = 0;
        for (int slice = 0; quiet <= slices && slice <= slices * ProbeWaitsWhileFramesCome && !probeAnswered_;
             ++slice) {
            if (pump_)
                pump_->yield();
            if (checkAbort())
                return ProbeOutcome::Failed;
            sleep(step);
            const int framesBefore = stationFrames_ + naksCame_;
            pollOnce(step);
            if (!started_)
                return ProbeOutcome::Failed;
            quiet = stationFrames_ + naksCame_ == framesBefore ? quiet + 1 : 0;
        }
        if (probeAnswered_) {
            // Everything before the probe's answer answered earlier requests.
            queue_.clear();
            replyLength_ = 0;
            unanswered_ = false;
            return ProbeOutcome::Answered;
        }
        // Refused, not carried out: nothing of it is owed.
        if (naksCame_ != naksBefore && stationFrames_ == stationBefore) {
            ++refusals;
            --transmissionsMade_;
        }
        // The next transmission goes afresh with the other bit. A panel that
        // knows repeats by the sequence bit takes one of two such
        // transmissions for a new request whatever bit it holds, where a
        // repeat with the same bit would be taken for a repeat of what it
        // carried out last as often as the probe was; a read carried out
        // twice costs nothing, and its answers are counted.
        transmit_[0] = FrameStart::Fresh;
        transmit_[1] ^= StationAddress::SequenceBit;
        sentBit_ ^= 1;
        Frame::sealCrc(transmit_.data(), transmitLength_);
    }
    return refusals == Probes ? ProbeOutcome::Refused : ProbeOutcome::Unanswered;
}

int CProtocol::framesOfOneAnswer() const
{
    switch (transmit_[Frame::CommandIndex]) {
    case CommandCode::Read:
        return std::max((transmit_[ReadCountIndex] + Frame::MemoryReplyData - 1) / Frame::MemoryReplyData, 1);
    case CommandCode::ReadFlash:
        return std::max(static_cast<int>(transmit_[FlashBlocksIndex]), 1);
    case CommandCode::ResolveAddress:
        return 1;
    default:
        // Login, the state request and the local bus's arm, disarm and
        // bypass are answered by one data frame; everything else by an ACK.
        return answeredByData() ? 1 : 0;
    }
}

bool CProtocol::answersOwed() const
{
    if (!started_ || !link_ || !answerable_ || !lastAnsweredByData_ || answerFramesCame_ == 0)
        return false;
    // A request sent once is answered once, unless what came of its answer
    // was not trusted: then the rest of that answer may still be coming.
    if (transmissionsMade_ < 2 && !answerDistrusted_)
        return false;
    if (answerFramesCame_ >= transmissionsMade_ * framesPerAnswer_)
        return false;
    // A panel that answers repeats sends its next frame within a reply wait
    // of its last one; one that does not owes nothing.
    return clock_->now() - lastAnswerAt_ <= link_->getReplyTimeout();
}

bool CProtocol::takeOwedReply(unsigned char code1, unsigned char code2, unsigned char code3)
{
    const int step = pollStep();
    for (;;) {
        if (takeArrivedReply(code1, code2, code3))
            return true;
        if (!answersOwed() || checkAbort())
            return false;
        sleep(step);
        pollOnce(step);
    }
}

void CProtocol::connectionLost()
{
    lastError_ = "Connection lost";
    // A line the link gave up itself says why.
    if (link_->isOverrun())
        lastError_ += "\n" + link_->getLastError();
    if (linkTimer_)
        linkTimer_->stop();
    if (pollTimer_)
        pollTimer_->stop();
    clearQueue();
    transmitLength_ = 0;
    replyLength_ = 0;
    answerable_ = false;
    started_ = false;
    assembler_.reset();
}

void CProtocol::handleFrame(const unsigned char* received, int length)
{
    // The assembler's buffer is reused by the next byte: work on a copy.
    unsigned char frame[Frame::BufferSize];
    std::memcpy(frame, received, length);

    unsigned char to = frame[1] & StationAddress::Mask;
    if (to != ownAddress_ && to != StationAddress::Broadcast) {
        logFrame('?', frame, length);
        return;
    }
    unsigned char from = frame[2] & StationAddress::Mask;
    if (!Frame::crcMatches(frame, length)) {
        logFrame('c', frame, length);
        sendAckOrNak(FrameStart::Nak, from);
        return;
    }

    bool data = Frame::isDataStart(frame[0]);
    // A repeat of the data frame queued last means the panel missed our ACK:
    // it is answered again below, but handing it out twice would shift every
    // later byte of a block, flash or event read.
    bool duplicate = data && frame[0] == FrameStart::Repeat &&
                     static_cast<int>(lastDataQueued_.size()) == length &&
                     std::equal(frame + 1, frame + length - 2, lastDataQueued_.begin() + 1);
    if (!duplicate)
        queueFrame(frame, length);
    if (data)
        lastDataQueued_.assign(frame, frame + length);
    // Data to us answers us, whatever station it names (a panel may answer
    // for a station of its bus, or as station 0); an ACK or NAK counts from
    // the station asked or from station 0.
    const bool fromStation = to == ownAddress_ && (data || from == awaitedFrom_ || from == 0);
    if (answerable_ && fromStation) {
        if (frame[0] == FrameStart::Nak)
            ++naksCame_;
        else
            ++stationFrames_;
    }
    // While a probe is awaited only its answers are counted as answers:
    // whatever else the station sends answers something earlier.
    const bool probeAnswer = isProbeAnswer(frame, length);
    if (probeAnswer)
        probeAnswered_ = true;
    if (data && !duplicate && fromStation && answerable_ && framesPerAnswer_ > 0 && (!probing_ || probeAnswer)) {
        ++answerFramesCame_;
        lastAnswerAt_ = clock_->now();
    }
    logFrame('<', frame, length);

    // The sequence bit moves in the order the frames arrive: an ACK and the
    // panel's data may come in one read, in either order. What acknowledges
    // our last frame gives the next one the other bit, once however many
    // come: a panel's second ACK, to a repeat of a frame it had already
    // carried out, would otherwise give the next frame the bit of the last,
    // and the panel would take it for that frame once more.
    if (!data) {
        // Counted by the station it comes from, as the acknowledgement wait
        // takes it, also while a probe is awaited, whose ACK moves nothing.
        if (frame[0] == FrameStart::Ack && answerable_ && (from == awaitedFrom_ || from == 0) &&
            !acknowledgesAnotherFrame(frame))
            ++acksCame_;
        if (acknowledgesLastFrame(frame))
            sequenceBit_ = sentBit_ ^ 1;
        return;
    }

    sleep(PauseBeforeAck);
    if (to == StationAddress::Broadcast) {
        if (from == 0)
            sendAckOrNak(FrameStart::Ack, from);
        return;
    }
    const int bitBefore = sequenceBit_;
    if (frame[0] == FrameStart::Fresh)
        sequenceBit_ = (frame[1] & StationAddress::SequenceBit) ? 1 : 0;
    sendAckOrNak(FrameStart::Ack, from);
    sequenceBit_ ^= 1;
    // Once we have sent a frame, the bit follows it alone. Panels differ in
    // the bit they give the data that answers our frame: some the bit of our
    // frame, some the bit they expect next; either way the frame was carried
    // out, so the next one carries the other bit. Data that does not answer
    // it (a late reply while a write waits for its ACK) says nothing of
    // whether the panel carried it out, and moves nothing.
    if (answerable_)
        sequenceBit_ = acknowledgesLastFrame(frame) ? sentBit_ ^ 1 : bitBefore;
}

bool CProtocol::acknowledgesLastFrame(const unsigned char* frame) const
{
    if (!answerable_)
        return false;
    const unsigned char from = frame[2] & StationAddress::Mask;
    // While the line is in doubt only the probe's own answer says that the
    // panel carried it out: an ACK or data then may answer anything before.
    if (probing_)
        return isProbeAnswer(frame, Frame::BufferSize);
    // An ACK counts by the station it comes from, whatever station it names
    // in its byte 1, as the acknowledgement wait takes it.
    if (frame[0] == FrameStart::Ack)
        return (from == awaitedFrom_ || from == 0) && !acknowledgesAnotherFrame(frame);
    if (!Frame::isDataStart(frame[0]) || !lastAnsweredByData_)
        return false;
    // While the frame is being sent, a fresh data frame stands for its
    // acknowledgement; afterwards data to us answers it, whatever station
    // it names.
    return (frame[1] & StationAddress::Mask) == ownAddress_ || (sending_ && frame[0] == FrameStart::Fresh);
}

void CProtocol::learnAckBit(const unsigned char* ack)
{
    const unsigned char from = ack[2] & StationAddress::Mask;
    if (from != awaitedFrom_)
        return;
    const int relation = ((ack[1] & StationAddress::SequenceBit) ? 1 : 0) ^ sentBit_;
    ++ackBits_[from].seen[sentBit_][relation];
}

int CProtocol::AckBits::relation() const
{
    for (int r = 0; r < 2; ++r) {
        const int agreeing = seen[0][r] + seen[1][r];
        const int disagreeing = seen[0][r ^ 1] + seen[1][r ^ 1];
        if (std::min(seen[0][r], seen[1][r]) >= AckBitsToLearn && disagreeing * 5 <= agreeing)
            return r;
    }
    return -1;
}

bool CProtocol::acknowledgesAnotherFrame(const unsigned char* ack) const
{
    if (ack[0] != FrameStart::Ack || (ack[2] & StationAddress::Mask) != awaitedFrom_)
        return false;
    const auto bits = ackBits_.find(awaitedFrom_);
    const int learnt = bits == ackBits_.end() ? -1 : bits->second.relation();
    if (learnt < 0)
        return false;
    const int relation = ((ack[1] & StationAddress::SequenceBit) ? 1 : 0) ^ sentBit_;
    return relation != learnt;
}

void CProtocol::sendAckOrNak(unsigned char start, unsigned char frameSource)
{
    unsigned char frame[Frame::AckLength];
    frame[0] = start;
    frame[1] = static_cast<unsigned char>((frameSource & StationAddress::Mask) |
                                          (sequenceBit_ ? StationAddress::SequenceBit : 0));
    frame[2] = ownAddress_;
    Frame::sealCrc(frame, Frame::AckLength);
    if (!link_->send(frame, Frame::AckLength)) {
        lastError_ = "Error sending data";
        return;
    }
    logFrame('>', frame, Frame::AckLength);
}

void CProtocol::queueFrame(const unsigned char* frame, int length)
{
    queue_.emplace_back(frame, frame + length);
    while (static_cast<int>(queue_.size()) > QueueLimit)
        queue_.pop_front();
}

// ----------------------------------------------------------------- matching

bool CProtocol::takeReply(unsigned char address, bool remove)
{
    replyLength_ = 0;
    const unsigned char wanted = address & StationAddress::Mask;
    // Any data frame of an awaited code answers, from whatever station; of
    // several, the one to us from the station asked with the first code
    // awaited is preferred, then the station, then the code.
    constexpr int NoRank = 1000;
    int bestRank = NoRank;
    size_t best = 0;
    for (size_t i = 0; i < queue_.size(); ++i) {
        const std::vector<unsigned char>& frame = queue_[i];
        if (Frame::isAckOrNak(frame[0])) {
            const unsigned char from = frame[2] & StationAddress::Mask;
            const bool another = sending_ && acknowledgesAnotherFrame(frame.data());
            if ((from == wanted || from == 0) && !another && bestRank == NoRank) {
                best = i;
                bestRank = 0;
                break;
            }
            continue;
        }
        // A frame with source flag, and any write, is acknowledged by an
        // ACK alone: a data frame then is some earlier request's late reply,
        // and taking it would leave the real ACK over for the next frame.
        if (sending_ && !answeredByData())
            continue;
        // While a frame without source flag is being sent, the panel's fresh
        // data frame stands for its acknowledgement; it stays queued for the
        // reply wait.
        if ((transmit_[2] & StationAddress::SourceFlag) == 0 && frame[0] == FrameStart::Fresh && sending_) {
            sending_ = false;
            return true;
        }
        const int command = frame[Frame::CommandIndex];
        int codeRank = 0;
        while (codeRank < 3 && command != awaited_[codeRank])
            ++codeRank;
        if (codeRank == 3)
            continue;
        const int rank = ((frame[1] & StationAddress::Mask) == ownAddress_ ? 0 : 6) +
                         ((frame[2] & StationAddress::Mask) == wanted ? 0 : 3) + codeRank;
        if (rank < bestRank) {
            bestRank = rank;
            best = i;
        }
        if (rank == 0)
            break;
    }
    replyRank_ = bestRank;
    if (bestRank == NoRank)
        return false;
    const std::vector<unsigned char>& frame = queue_[best];
    std::copy(frame.begin(), frame.end(), reply_.begin());
    replyLength_ = static_cast<int>(frame.size());
    if (remove)
        queue_.erase(queue_.begin() + static_cast<long>(best));
    return true;
}

// Takes the current reply, found without removal, out of the queue: the
// first queued frame equal to it is the one the search found.
void CProtocol::removeReplyFromQueue()
{
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (static_cast<int>(it->size()) == replyLength_ && std::equal(it->begin(), it->end(), reply_.begin())) {
            queue_.erase(it);
            return;
        }
    }
}

bool CProtocol::answeredByData() const
{
    if (transmit_[2] & StationAddress::SourceFlag)
        return false;
    const unsigned char command = transmit_[Frame::CommandIndex];
    return command != CommandCode::DataEeprom && command != CommandCode::DataRam && command != CommandCode::FlashData;
}

bool CProtocol::checkAbort()
{
    if (!OperationProgress::cancelled(progress_, progressCounter_, pump_, std::string()))
        return false;
    lastError_ = OperationProgress::AbortedText;
    return true;
}

// ------------------------------------------------------------------ sending

bool CProtocol::send()
{
    timedOut_ = false;
    if (transmitLength_ == 0) {
        lastError_ = "Nothing to send";
        return false;
    }
    if (!started_ || !link_) {
        lastError_ = "Not connected";
        return false;
    }

    bool broadcast = Frame::isBroadcast(transmit_[1]);
    bool success = false;
    bool sentOnce = false;
    int step = pollStep();
    int ackSlices = link_->getAckTimeout() / step;
    int length = transmitLength_;

    for (int transmission = 0; transmission < Transmissions && !success; ++transmission) {
        if (const int pause = link_->pauseBefore(transmit_.data(), length))
            sleep(pause);
        // The line is read after every pause, right before the request goes
        // out: what arrives before then cannot answer it.
        if (transmission == 0 && !broadcast && !dropEarlierReplies()) {
            sending_ = false;
            return false;
        }
        if (!link_->sendWithoutPause(transmit_.data(), length)) {
            lastError_ = link_->getLastError();
            sending_ = false;
            return broadcast && sentOnce;
        }
        sentOnce = true;
        if (transmission == 0 && !broadcast)
            trackNewRequest();
        if (!broadcast) {
            ++transmissionsMade_;
            lastAnswerAt_ = clock_->now();
        }
        logFrame('>', transmit_.data(), length);
        transmit_[0] = FrameStart::Repeat;
        Frame::sealCrc(transmit_.data(), length);
        sending_ = true;

        if (broadcast) {
            sleep(BroadcastSpacing);
            continue;
        }

        bool found = takeReply(destination_, false);
        for (int slice = 1; !found; ++slice) {
            if (pump_)
                pump_->yield();
            if (checkAbort()) {
                sending_ = false;
                return false;
            }
            sleep(step);
            poll(step);
            // The line is gone: no transmission can be acknowledged now.
            if (!started_) {
                sending_ = false;
                return false;
            }
            if (slice > ackSlices)
                break;
            found = takeReply(destination_, false);
        }
        if (!found) {
            if (pingInDoubt_) {
                // A panel that knows repeats by the sequence bit may take
                // the keep-alive for a repeat of the request it carried out
                // last, and answer that again: it goes afresh with the
                // other bit, which it cannot take so.
                transmit_[0] = FrameStart::Fresh;
                transmit_[1] ^= StationAddress::SequenceBit;
                sentBit_ ^= 1;
                Frame::sealCrc(transmit_.data(), length);
            }
            continue;
        }
        if (replyLength_ > 0 && reply_[0] == FrameStart::Nak) {
            if (link_->getType() == ConnectionType::Modem)
                sleep(NakPauseModem);
            sleep(NakPause);
            removeReplyFromQueue();
            replyLength_ = 0;
            // A frame the panel refused is not carried out, nor answered.
            --transmissionsMade_;
            continue;
        }
        success = true;
        unanswered_ = false;
    }

    sending_ = false;
    if (broadcast)
        return true;
    // The ACK, or the data that stood for it, moved the sequence bit as it
    // arrived.
    // What an ACK's bit says is learnt from frames an ACK alone answers: a
    // panel whose ACKs carry a bit of its own, moved by the data it sends,
    // keeps it beside ours over reads and shows it only over writes.
    if (success && replyLength_ > 0 && reply_[0] == FrameStart::Ack && transmissionsMade_ == 1 &&
        !lastAnsweredByData_)
        learnAckBit(reply_.data());
    if (replyLength_ > 0 && reply_[0] == FrameStart::Ack) {
        removeReplyFromQueue();
        replyLength_ = 0;
    }
    if (!success) {
        lastError_ = "No response";
        return false;
    }
    return true;
}

bool CProtocol::waitReply(unsigned char code1, unsigned char code2, unsigned char code3)
{
    awaited_[0] = code1;
    awaited_[1] = code2;
    awaited_[2] = code3;
    timedOut_ = false;
    if (!started_ || !link_)
        return false;

    int step = pollStep();
    poll(step);
    int replySlices = link_ ? link_->getReplyTimeout() / step : 0;
    int slice = 0;
    // What this station answers such a request with, as far as it is known.
    const int convention = ((destination_ & StationAddress::Mask) << 8) | code1;
    const auto known = answersAsAsked_.find(convention);
    const bool expectsAsAsked = known != answersAsAsked_.end() && known->second;
    // Replies that name another station or the other memory, held while
    // the one asked may still come (out of the queue, which a silent line
    // empties).
    std::deque<std::vector<unsigned char>> held;
    int heldRank = 0;
    for (;;) {
        if (takeReply(destination_, false)) {
            if (replyLength_ > 0 && reply_[0] == FrameStart::Ack) {
                removeReplyFromQueue();
                replyLength_ = 0;
                continue;
            }
            // A station that answers as asked may have a late reply of the
            // other memory, or another station's, arrive ahead of its own:
            // its own is awaited. Where none comes, the other answers.
            if (replyRank_ == 0 || !expectsAsAsked) {
                answersAsAsked_[convention] = replyRank_ == 0;
                removeReplyFromQueue();
                sleep(PauseAfterReply);
                return true;
            }
            if (held.empty())
                heldRank = replyRank_;
            held.emplace_back(reply_.begin(), reply_.begin() + replyLength_);
            removeReplyFromQueue();
            replyLength_ = 0;
            continue;
        }
        if (checkAbort()) {
            unanswered_ = true;
            return false;
        }
        sleep(step);
        poll(step);
        if (!started_)
            return false;
        if (++slice > replySlices) {
            if (!held.empty()) {
                // The station answers so now: the first held is the reply,
                // the rest wait in the queue for the next wait, as they came.
                std::copy(held.front().begin(), held.front().end(), reply_.begin());
                replyLength_ = static_cast<int>(held.front().size());
                held.pop_front();
                queue_.insert(queue_.begin(), held.begin(), held.end());
                answersAsAsked_[convention] = heldRank == 0;
                sleep(PauseAfterReply);
                return true;
            }
            lastError_ = "Timeout";
            timedOut_ = true;
            unanswered_ = true;
            return false;
        }
    }
}

bool CProtocol::takeArrivedReply(unsigned char code1, unsigned char code2, unsigned char code3)
{
    awaited_[0] = code1;
    awaited_[1] = code2;
    awaited_[2] = code3;
    if (!started_ || !link_)
        return false;
    // Everything the line holds by now, but never more than a request's
    // drain would read.
    for (int i = 0; i < DrainPolls && pollOnce(0) > 0; ++i) {
    }
    while (takeReply(destination_, false)) {
        removeReplyFromQueue();
        if (replyLength_ > 0 && reply_[0] == FrameStart::Ack) {
            replyLength_ = 0;
            continue;
        }
        return true;
    }
    return false;
}

const unsigned char* CProtocol::getReplyData(int& count) const
{
    if (replyLength_ <= Frame::AckLength || Frame::isAckOrNak(reply_[0])) {
        count = 0;
        return reply_.data() + Frame::HeaderLength;
    }
    count = replyLength_ - 6;
    return reply_.data() + Frame::HeaderLength;
}

bool CProtocol::ping(const std::string& destination)
{
    beginFrame(addressFromText(destination), CommandCode::Ping, true);
    return finishFrame(6) && send();
}
