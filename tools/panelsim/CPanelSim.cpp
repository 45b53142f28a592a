/*
 * Plays the panel's end of the link for a program under test. Bytes given to input are assembled
 * into frames; handleFrame sorts out addresses, repeats and faults, and carryOut works on a
 * component's memories and forms the answers. These pass through queueFrame and schedule into
 * pending_, from which output hands out what is due. Time comes in as now in milliseconds, so
 * nothing here waits. The entry points lock mutex_, which is not recursive, and the helpers below
 * them rely on it being held.
 */
#include "tools/panelsim/CPanelSim.h"

#include "link/Frame.h"
#include "link/ProtocolCodes.h"
#include "model/Helpers.h"
#include "tools/panelsim/SimClock.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Station addresses the program uses for the main component per connection
// type: Modem and CRA LINK, CSD and GPRS, TCP/IP.
const unsigned char ConnectionAddresses[] = {0x00, 0x12, 0x15};
// The panel's local address, which reaches it on every connection (the
// keypad bar offers it): the others name it only on their own connection.
constexpr unsigned char LocalAddress = 0x00;

// The first byte says whether the code was accepted; the others stay 0.
constexpr int LoginReplyBytes = 7;
// The installer code: four hexadecimal digits in two bytes.
constexpr int InstallerCodeBytes = 2;
constexpr int64_t MsPerSecond = 1000;
// Copies of one persistent wrong echo sent before the panel gives up on it.
constexpr int WrongEchoResends = 10;
// What a flooding peer sends: a byte that opens no frame.
constexpr unsigned char FloodFiller = 0xAA;
// Data bytes in one read reply. A longer read is split: 20 bytes go out as 8, 8 and 4.
constexpr int ReadChunk = 8;
// How much further on the read lies whose late answer --stray-offset-reply sends.
constexpr int StrayOffsetShift = 4;
// Flash is addressed in blocks of this many bytes, so block 3 starts at byte 48.
constexpr int FlashBlock = 16;
// The station whose broadcasts --broadcast-every puts on the bus.
constexpr unsigned char BroadcastingStation = 0x30;

// The comparison starts at the destination byte, which holds the sequence bit: the same request
// with the other bit counts as a different frame. The size check keeps both ends of the range
// within the frame.
bool sameFrame(const CPanelSim::Bytes& a, const CPanelSim::Bytes& b)
{
    // Start byte and CRC differ between a frame and its repeat.
    return a.size() == b.size() && a.size() >= 3 && std::equal(a.begin() + 1, a.end() - 2, b.begin() + 1);
}

}  // namespace

// Component 0 is the main component and has to exist, since the lookups below fall back to it
// unchecked.
CPanelSim::CPanelSim()
{
    addComponent(0x01);
}

// An index out of range gives the main component. The reference holds only until addComponent
// grows the list.
CPanelSim::Component& CPanelSim::component(int index)
{
    if (index < 0 || index >= static_cast<int>(components_.size()))
        index = 0;
    return components_[index];
}

const CPanelSim::Component& CPanelSim::component(int index) const
{
    if (index < 0 || index >= static_cast<int>(components_.size()))
        index = 0;
    return components_[index];
}

// EEPROM and RAM start as zeros, flash as erased 0xFF. The returned index is what the other
// methods take to name this component.
int CPanelSim::addComponent(unsigned char address)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Component c;
    c.address = address & StationAddress::Mask;
    c.eeprom.assign(MemorySize, 0);
    c.factory.assign(MemorySize, 0);
    c.ram.assign(MemorySize, 0);
    c.flash.assign(FlashSize, 0xFF);
    components_.push_back(std::move(c));
    return static_cast<int>(components_.size()) - 1;
}

// Looks at bus addresses alone and returns -1 when there is no match; the connection addresses
// that componentFor also accepts are not considered.
int CPanelSim::componentAt(unsigned char address) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    address &= StationAddress::Mask;
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i].address == address)
            return static_cast<int>(i);
    return -1;
}

// The code is kept in upper case because a login is compared with upper-case digits. It reaches
// the EEPROM only when placeInstallerCode has named a place before and the code has four
// characters.
void CPanelSim::setInstallerCode(const std::string& code)
{
    std::lock_guard<std::mutex> lock(mutex_);
    installerCode_.clear();
    for (char digit : code)
        installerCode_ += static_cast<char>(std::toupper(static_cast<unsigned char>(digit)));
    if (installerCodeAddress_ < 0 || installerCode_.size() != 2 * InstallerCodeBytes)
        return;
    unsigned char bytes[InstallerCodeBytes];
    // Two digits make one byte: "12AB" is stored as 0x12 0xAB.
    for (int i = 0; i < InstallerCodeBytes; ++i)
        bytes[i] = static_cast<unsigned char>(hexDigitValue(installerCode_[2 * i]) * 16 +
                                              hexDigitValue(installerCode_[2 * i + 1]));
    store(components_[0].eeprom, installerCodeAddress_, bytes, InstallerCodeBytes);
}

// Once an address of 0 or more is set, logins are checked against the EEPROM bytes there, so a
// program that writes them changes the code. Nothing is written by this call itself.
void CPanelSim::placeInstallerCode(int eepromAddress)
{
    std::lock_guard<std::mutex> lock(mutex_);
    installerCodeAddress_ = eepromAddress;
}

// Takes no lock, since carryOut calls it while input holds the mutex.
std::string CPanelSim::storedInstallerCode() const
{
    if (installerCodeAddress_ < 0)
        return installerCode_;
    static const char digits[] = "0123456789ABCDEF";
    std::string code;
    for (unsigned char byte : slice(components_[0].eeprom, installerCodeAddress_, InstallerCodeBytes)) {
        code += digits[byte >> 4];
        code += digits[byte & 0x0F];
    }
    return code;
}

void CPanelSim::setBusAddress(unsigned char address, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    component(index).address = address & StationAddress::Mask;
}

// A component's own bus address wins; failing that, a connection address reaches the main
// component. After a login to 0x12, a frame to 0x00 still finds it, while one to 0x15 finds
// nothing unless a component has that address.
CPanelSim::Component* CPanelSim::componentFor(unsigned char address)
{
    for (Component& c : components_)
        if (c.address == address)
            return &c;
    for (unsigned char a : ConnectionAddresses)
        if (a == address && (a == LocalAddress || loginStation_ == AnyLoginStation || loginStation_ == a))
            return &components_[0];
    return nullptr;
}

void CPanelSim::noteLoginStation(unsigned char address)
{
    loginStation_ = -1;
    for (unsigned char a : ConnectionAddresses)
        if (a == address)
            loginStation_ = a;
}

// Addresses wrap at the end of the image: 4 bytes from 998 of a 1000-byte image are 998, 999, 0
// and 1. An empty image gives no bytes, which also avoids a division by zero.
CPanelSim::Bytes CPanelSim::slice(const Bytes& image, int address, int count)
{
    Bytes out;
    if (image.empty())
        return out;
    for (int i = 0; i < count; ++i)
        out.push_back(image[static_cast<size_t>(address + i) % image.size()]);
    return out;
}

// Wraps as slice does. A count of 0 or less writes nothing, which carryOut relies on for frames
// that carry fewer data bytes than they announce.
void CPanelSim::store(Bytes& image, int address, const unsigned char* data, int count)
{
    if (image.empty())
        return;
    for (int i = 0; i < count; ++i)
        image[static_cast<size_t>(address + i) % image.size()] = data[i];
}

void CPanelSim::writeEeprom(int address, const Bytes& bytes, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    store(component(index).eeprom, address, bytes.data(), static_cast<int>(bytes.size()));
}

CPanelSim::Bytes CPanelSim::readEeprom(int address, int count, int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return slice(component(index).eeprom, address, count);
}

void CPanelSim::writeRam(int address, const Bytes& bytes, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    store(component(index).ram, address, bytes.data(), static_cast<int>(bytes.size()));
}

CPanelSim::Bytes CPanelSim::readRam(int address, int count, int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return slice(component(index).ram, address, count);
}

void CPanelSim::writeFlash(int address, const Bytes& bytes, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    store(component(index).flash, address, bytes.data(), static_cast<int>(bytes.size()));
}

CPanelSim::Bytes CPanelSim::readFlash(int address, int count, int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return slice(component(index).flash, address, count);
}

// Keeps the present EEPROM as the state that the factory reset controls bring back.
void CPanelSim::storeFactory(int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    component(index).factory = component(index).eeprom;
}

int CPanelSim::componentCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(components_.size());
}

CPanelSim::Memory CPanelSim::memory(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Component& c = component(index);
    return Memory{c.address, c.eeprom, c.factory, c.ram, c.flash, c.eventPointer};
}

// An image is taken over only if its size matches, so a component's memories keep their sizes. The
// bus address is left alone. The event pointer must lie within the ring, so setEventRing has to
// come first; it would also set the pointer back to 0.
void CPanelSim::restoreMemory(const Memory& memory, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Component& c = component(index);
    for (auto [image, kept] : {std::pair{&c.eeprom, &memory.eeprom}, {&c.factory, &memory.factory},
                               {&c.ram, &memory.ram}, {&c.flash, &memory.flash}})
        if (kept->size() == image->size())
            *image = *kept;
    if (memory.eventPointer >= 0 && memory.eventPointer < std::max(c.eventCapacity, 1))
        c.eventPointer = memory.eventPointer;
}

void CPanelSim::setDescriptor(int keypadAddress, unsigned char b0, unsigned char b1, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    component(index).descriptors[keypadAddress] = {b0, b1};
}

// The block is kept at ten bytes, short input padded with zeros and longer input cut, because
// applyRemote changes bytes 4 to 6 by index.
void CPanelSim::setStatusBlock(const Bytes& tenBytes, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Bytes& status = component(index).status;
    status.assign(10, 0);
    std::copy_n(tenBytes.begin(), std::min<size_t>(10, tenBytes.size()), status.begin());
}

CPanelSim::Bytes CPanelSim::statusBlock(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return component(index).status;
}

// The clock runs on from the latest time the simulator has been told, as the setter itself is
// given none.
void CPanelSim::setClock(const Bytes& sixBytes, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Component& c = component(index);
    c.clock.assign(6, 0);
    std::copy_n(sixBytes.begin(), std::min<size_t>(6, sixBytes.size()), c.clock.begin());
    c.clockSetAt = latest_;
}

// The clock is not ticked but worked out from its setting: set at 1000 ms and asked at 3999 ms, it
// has gone on by 2 whole seconds. A negative clockSetAt marks a clock that has not started.
CPanelSim::Bytes CPanelSim::clock(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Component& c = component(index);
    return c.clockSetAt < 0 ? c.clock : SimClock::advance(c.clock, (latest_ - c.clockSetAt) / MsPerSecond);
}

CPanelSim::Bytes CPanelSim::clockAnswered(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return component(index).clockAnswered;
}

// Time does not run backwards here, even if a caller passes an older now. Clocks not yet started
// begin at this moment, and since input calls this before it handles frames, readMemory finds each
// clock started.
void CPanelSim::noteTime(int64_t now)
{
    latest_ = std::max(latest_, now);
    for (Component& c : components_)
        if (c.clockSetAt < 0)
            c.clockSetAt = latest_;
}

void CPanelSim::setOutputs(const Bytes& bytes, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    component(index).outputs = bytes;
}

void CPanelSim::setRelays(const Bytes& bytes, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    component(index).relays = bytes;
}

void CPanelSim::setAnalog(const Bytes& bytes, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    component(index).analog = bytes;
}

void CPanelSim::setWireless(const Bytes& bytes, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    component(index).wireless = bytes;
}

// In EEPROM the address counts bytes, in flash it counts blocks: flash address 2 means byte 32.
// Negative sizes become 0, which leaves a ring that addEvent ignores.
void CPanelSim::setEventRing(bool inFlash, int address, int bytesPerEvent, int capacity, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Component& c = component(index);
    c.eventsInFlash = inFlash;
    c.eventAddress = address;
    c.bytesPerEvent = std::max(0, bytesPerEvent);
    c.eventCapacity = std::max(0, capacity);
    c.eventPointer = 0;
    // An empty ring reads as 0xFF throughout.
    Bytes empty(static_cast<size_t>(c.bytesPerEvent) * c.eventCapacity, 0xFF);
    if (inFlash)
        store(c.flash, address * FlashBlock, empty.data(), static_cast<int>(empty.size()));
    else
        store(c.eeprom, address, empty.data(), static_cast<int>(empty.size()));
}

// A short record is filled up with 0xFF and a long one cut to its slot. In a ring of 3 with the
// pointer at 2, the event goes into the last slot and the pointer returns to 0, so the next one
// overwrites the first slot.
void CPanelSim::addEvent(const Bytes& record, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Component& c = component(index);
    if (c.eventCapacity == 0 || c.bytesPerEvent == 0)
        return;
    Bytes slot(c.bytesPerEvent, 0xFF);
    std::copy_n(record.begin(), std::min(record.size(), slot.size()), slot.begin());
    int at = c.eventPointer * c.bytesPerEvent;
    if (c.eventsInFlash)
        store(c.flash, c.eventAddress * FlashBlock + at, slot.data(), c.bytesPerEvent);
    else
        store(c.eeprom, c.eventAddress + at, slot.data(), c.bytesPerEvent);
    c.eventPointer = (c.eventPointer + 1) % c.eventCapacity;
}

int CPanelSim::eventPointer(int index) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return component(index).eventPointer;
}

// The counters are used up in this copy as traffic passes, so setting the same faults again arms
// them anew.
void CPanelSim::setFaults(const Faults& faults)
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_ = faults;
}

// ------------------------------------------------------------------ traffic

void CPanelSim::input(const unsigned char* data, int count, int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    noteTime(now);
    if (faults_.closed)
        return;
    // Both input and output call this, so the copy is queued at whichever comes first after the
    // acknowledgement.
    schedulePauseCopy();
    // The assembler hears of the gap before it gets the new bytes, and only while a frame is
    // incomplete. The cap keeps a long pause within an int.
    if (assembler_.inFrame())
        assembler_.silence(static_cast<int>(std::min<int64_t>(now - lastInput_, 1000000)));
    lastInput_ = now;
    for (int i = 0; i < count && !closing_; ++i) {
        if (assembler_.push(data[i]))
            handleFrame(Bytes(assembler_.frame(), assembler_.frame() + assembler_.length()), now);
        // The closing request has been handled by now. With closeFrom_ at 2 and three answers
        // added, the queue is cut from 5 frames to 3; the rest of the input is left unread.
        if (closeQueued_) {
            closeQueued_ = false;
            closing_ = true;
            while (pending_.size() > closeFrom_ + 1)
                pending_.pop_back();
        }
    }
}

// Returns the bytes placed, 0 when nothing is due and -1 once the line is closed.
int CPanelSim::output(unsigned char* data, int max, int64_t now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    noteTime(now);
    // The line closes only after the frames that were kept have been fetched.
    if (closing_ && pending_.empty()) {
        closing_ = false;
        faults_.closed = true;
    }
    if (faults_.closed)
        return -1;
    // The flood fills whatever room the caller offers on every call; queued frames stay where they
    // are.
    if (faults_.flood) {
        std::memset(data, FloodFiller, static_cast<size_t>(std::max(max, 0)));
        return std::max(max, 0);
    }
    schedulePauseCopy();
    // Broadcasts join the queue before it is emptied, so one that is due leaves in this very call.
    scheduleBroadcasts(now);
    int placed = 0;
    // The queue is ordered by due time, so the front decides. A frame may leave in pieces: with
    // room for 8 of its 14 bytes, taken becomes 8 and the next call sends the other 6.
    while (placed < max && !pending_.empty() && pending_.front().due <= now) {
        Pending& front = pending_.front();
        size_t n = std::min<size_t>(static_cast<size_t>(max - placed), front.bytes.size() - front.taken);
        std::memcpy(data + placed, front.bytes.data() + front.taken, n);
        front.taken += n;
        placed += static_cast<int>(n);
        if (front.taken == front.bytes.size())
            pending_.pop_front();
    }
    return placed;
}

// True also for frames whose time has not come; nextDue tells when the first may leave.
bool CPanelSim::hasOutput() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !pending_.empty();
}

int64_t CPanelSim::nextDue() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.empty() ? -1 : pending_.front().due;
}

// Forgets what belongs to one connection: partial input, queued and held frames, sequence state
// and running delays. Memories, the received log, the login state and the fault counters stay; of
// the faults only closed is lifted.
void CPanelSim::resetLine()
{
    std::lock_guard<std::mutex> lock(mutex_);
    assembler_.reset();
    pending_.clear();
    lastExecuted_.clear();
    heldBit_ = -1;
    stationSequences_.clear();
    busyUntil_ = 0;
    lateSpell_ = false;
    holding_ = false;
    held_.clear();
    firstReplyKept_.clear();
    lastAcknowledged_.clear();
    nextBroadcast_ = -1;
    trickleUntil_ = 0;
    faults_.closed = false;
    closing_ = false;
    closeQueued_ = false;
}

std::vector<CPanelSim::Received> CPanelSim::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

// An ACK or NAK has 5 bytes with its CRC where a data frame has the command, so short frames are
// passed over before byte 3 is compared.
std::vector<CPanelSim::Bytes> CPanelSim::receivedCommands(unsigned char command) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Bytes> frames;
    for (const Received& r : received_)
        if (r.crcGood && r.bytes.size() > 5 && Frame::isDataStart(r.bytes[0]) && r.bytes[3] == command)
            frames.push_back(r.bytes);
    return frames;
}

void CPanelSim::clearReceived()
{
    std::lock_guard<std::mutex> lock(mutex_);
    received_.clear();
}

bool CPanelSim::isLoggedIn() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return loggedIn_;
}

// Set by an accepted login whose first parameter is 1, and kept until clearCallbackRequest.
bool CPanelSim::callbackRequested() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return callbackRequested_;
}

void CPanelSim::clearCallbackRequest()
{
    std::lock_guard<std::mutex> lock(mutex_);
    callbackRequested_ = false;
}

// find is used so that asking for a code that was not received adds no entry.
int CPanelSim::controlCount(unsigned char controlCode) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = controls_.find(controlCode);
    return it == controls_.end() ? 0 : it->second;
}

// ------------------------------------------------------------------ frames

void CPanelSim::handleFrame(const Bytes& frame, int64_t now)
{
    // The frame is logged before anything can refuse it, so the log also holds damaged frames and
    // those for other stations.
    bool crcGood = Frame::crcMatches(frame.data(), static_cast<int>(frame.size()));
    received_.push_back({frame, crcGood, now});

    unsigned char to = frame[1] & StationAddress::Mask;
    unsigned char from = frame[2] & StationAddress::Mask;
    bool broadcast = to == StationAddress::Broadcast;
    // This must come before the address lookup, or the first login on another connection would
    // find no component. An ACK or NAK is left out because its byte 3 belongs to the CRC.
    if (crcGood && !broadcast && !Frame::isAckOrNak(frame[0]) && frame[3] == CommandCode::Login)
        noteLoginStation(to);
    Component* c = broadcast ? &components_[0] : componentFor(to);
    if (!c)
        return;  // another station's frame
    // A damaged frame is not carried out; the NAK asks for it again. Broadcasts get no answer, as
    // several stations would speak at once.
    if (!crcGood) {
        if (!broadcast)
            sendAck(FrameStart::Nak, from, to, now);
        return;
    }
    if (Frame::isAckOrNak(frame[0])) {
        // The frame and the time are kept for schedulePauseCopy.
        if (frame[0] == FrameStart::Ack) {
            lastAcknowledged_ = lastSentData_;
            lastAckAt_ = now;
        }
        // The program missed our last data frame: send it again as a repeat.
        if (frame[0] == FrameStart::Nak && !lastSentData_.empty()) {
            // The repeat keeps its sequence bit and content. The start byte changes, so the CRC
            // has to be sealed again.
            Bytes again = lastSentData_;
            again[0] = FrameStart::Repeat;
            Frame::sealCrc(again.data(), static_cast<int>(again.size()));
            schedule(now + faults_.delayMs, again);
        }
        return;
    }
    // A new request: the copies of a wrong echo still to come are withdrawn.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [](const Pending& p) { return p.resend && p.taken == 0; }),
                   pending_.end());
    // The late reply is on its way whatever becomes of the write.
    const unsigned char command = frame[3];
    const bool write = command == CommandCode::DataEeprom || command == CommandCode::DataRam ||
                       command == CommandCode::FlashData;
    if (write && !broadcast && faults_.replyBeforeAck > 0 && !lastSentData_.empty()) {
        --faults_.replyBeforeAck;
        schedule(std::max(now + faults_.delayMs, busyUntil_), afresh(lastSentData_));
    }
    // With closeAtRequest 3 the third request closes the line. It may still be carried out and
    // answered; input does the cutting after this method returns, and closeFrom_ tells it how many
    // frames were queued before.
    if (faults_.closeAtRequest > 0 && --faults_.closeAtRequest == 0) {
        closeQueued_ = true;
        closeFrom_ = pending_.size();
    }
    if (faults_.silence > 0) {
        // silenceAfter lets requests pass first: with 2 and a silence of 1, the third request is
        // neither carried out nor answered.
        if (faults_.silenceAfter > 0) {
            --faults_.silenceAfter;
        } else {
            --faults_.silence;
            return;
        }
    }
    // lastExecuted_ is left as it was, so the repeat that follows is carried out as a new request.
    if (faults_.nak > 0 && !broadcast) {
        --faults_.nak;
        sendAck(FrameStart::Nak, from, to, now);
        return;
    }

    if (broadcast) {
        for (Component& each : components_)
            carryOut(each, frame, to, from, false, now);
        return;
    }
    if (holding_ && !sameFrame(frame, heldRequest_)) {
        // Another request: the line gives up all it held, ahead of its answer.
        holding_ = false;
        // holding_ must be off by now, or schedule would put the frames back into held_ while it
        // is being walked. Three frames from time 1000 with trickleMs 100 leave at 1000, 1100 and
        // 1200, and trickleUntil_ keeps later answers from passing them.
        int64_t at = now;
        for (Bytes& f : held_) {
            schedule(at, std::move(f));
            trickleUntil_ = at;
            at += faults_.trickleMs;
        }
        held_.clear();
    }
    if (!holding_ && faults_.holdAnswers > 0) {
        if (faults_.holdAnswersAfter > 0) {
            --faults_.holdAnswersAfter;
        } else {
            --faults_.holdAnswers;
            holding_ = true;
            // A repeat equal to this frame leaves the line holding; any other request releases it.
            heldRequest_ = frame;
        }
    }
    // A busy spell delays answers and not the work: the request is carried out now, and queueFrame
    // lets nothing leave before busyUntil_.
    if (faults_.busy > 0 && now >= busyUntil_) {
        --faults_.busy;
        busyUntil_ = now + faults_.busyMs;
    }
    // Everything of the late spell has left: the panel is quick again.
    if (lateSpell_ && now >= lateLastDue_)
        lateSpell_ = false;
    if (faults_.lateAnswer > 0 && !lateSpell_ && faults_.lateAnswerAfter > 0) {
        --faults_.lateAnswerAfter;
    } else if (faults_.lateAnswer > 0 && !lateSpell_) {
        --faults_.lateAnswer;
        lateSpell_ = true;
        // Starts one reply gap early because queueFrame adds the gap: from time 0 with
        // lateAnswerMs 5000 and a gap of 200 this is 4800, and a data frame that comes first
        // leaves at 5000.
        lateLastDue_ = now + faults_.lateAnswerMs - faults_.lateReplyGapMs;
    }
    // A panel that holds the sequence bit knows a repeat by its bit alone,
    // fresh or not; one that does not knows it by its start byte.
    bool refuse = false;
    if (ignoresClockRead(*c, frame, refuse)) {
        if (refuse)
            sendAck(FrameStart::Nak, from, to, now);
        return;
    }
    // Reads are answered again when repeated, anything else only
    // acknowledged again.
    auto answeredAgain = [](const Bytes& f) {
        // The length check makes an empty lastExecuted_ count as no read, and guards f[4] below.
        const unsigned char kind = f.size() > 4 ? f[3] : 0;
        return kind == CommandCode::Read || kind == CommandCode::Login || kind == CommandCode::ReadFlash ||
               kind == CommandCode::ResolveAddress ||
               (kind == CommandCode::RemoteCommand && f[4] == RemoteCode::StateRequest);
    };
    const int bit = (frame[1] & StationAddress::SequenceBit) ? 1 : 0;
    // The state of this station has to be swapped in before heldBit_ and lastExecuted_ are
    // consulted.
    if (faults_.holdSequencePerStation)
        useStationSequence(static_cast<int>(c - components_.data()));
    const bool heldBit = faults_.holdSequence && bit == heldBit_;
    // Answers under holdSequence are built from this bit, so it is set before those below are
    // sent.
    answerBit_ = bit;
    // The bit says repeat while the content says otherwise. The panel goes by the bit, so the
    // request is not carried out and a write acknowledged here changes nothing.
    if (heldBit && !sameFrame(frame, lastExecuted_)) {
        if (faults_.repeatAnswersLast && answeredAgain(lastExecuted_) && !lastSentData_.empty()) {
            // Taken for a repeat of the last request: its answer once more.
            Bytes again = lastSentData_;
            again[0] = FrameStart::Repeat;
            Frame::sealCrc(again.data(), static_cast<int>(again.size()));
            schedule(std::max(now + faults_.delayMs, busyUntil_), again);
            return;
        }
        sendAck(FrameStart::Ack, from, to, now);
        return;
    }
    // A repeat of what was carried out already: our answer went astray.
    if ((heldBit || frame[0] == FrameStart::Repeat) && sameFrame(frame, lastExecuted_)) {
        // Carrying it out twice would do harm: a second zone bypass, for one, would toggle the
        // zone back.
        if (!answeredAgain(frame)) {
            sendAck(FrameStart::Ack, from, to, now);
            return;
        }
        // The repeated read then gets other values than the first answer held.
        if (command == CommandCode::Read && faults_.changeBeforeRepeat > 0) {
            --faults_.changeBeforeRepeat;
            moveReadMemory(*c, frame);
        }
    }
    // Both are recorded before carryOut, because the end of a session clears heldBit_ there and a
    // later assignment would undo that.
    lastExecuted_ = frame;
    heldBit_ = bit;
    carryOut(*c, frame, to, from, true, now);
}

void CPanelSim::carryOut(Component& c, const Bytes& frame, unsigned char answerFrom, unsigned char program,
                         bool answer, int64_t now)
{
    // The parameters lie between the four header bytes and the two of the CRC, hence the 6.
    const unsigned char* p = frame.data() + Frame::HeaderLength;
    int n = static_cast<int>(frame.size()) - 6;
    // Parameters that a short frame lacks read as 0 instead of running into the CRC or past the
    // end.
    auto param = [&](int i) -> unsigned char { return i < n ? p[i] : 0; };
    // A request without source flag is answered by its reply alone; with the
    // flag, the panel acknowledges first.
    bool sourceFlag = (frame[2] & StationAddress::SourceFlag) != 0;
    bool acknowledged = false;
    // The data answer leaves the gap the fault asks for after an ACK ahead
    // of it.
    int64_t answerAt = now;
    // With ackGapMs 50, an ACK at 1000 moves the data to 1050. max keeps an answer from being
    // drawn forward.
    auto ackAt = [&](int64_t at) {
        if (!answer)
            return;
        sendAck(FrameStart::Ack, program, answerFrom, at);
        acknowledged = true;
        answerAt = std::max(answerAt, at + faults_.ackGapMs);
    };
    auto ack = [&]() { ackAt(now); };
    // A read answered by its data: acknowledged also when the fault asks.
    using ReadAck = Faults::ReadAck;
    const bool ackFirst = sourceFlag || faults_.readAck == ReadAck::First;
    auto ackAfterData = [&]() {
        if (!sourceFlag && faults_.readAck == ReadAck::AfterData)
            ackAt(answerAt + faults_.ackGapMs);
    };
    auto reply = [&](unsigned char command, const Bytes& parameters) {
        if (!answer)
            return;
        // The NAK stands in for the data, so the request is acknowledged first unless that was
        // done already.
        if (faults_.emptyReply > 0) {
            --faults_.emptyReply;
            // The request itself went through; what comes back holds nothing.
            if (!acknowledged)
                ack();
            sendAck(FrameStart::Nak, program, answerFrom, answerAt);
            return;
        }
        sendData(program, answerFrom, command, parameters, answerAt);
    };

    switch (frame[3]) {
    case CommandCode::Login: {
        std::string code;
        static const char digits[] = "0123456789ABCDEF";
        // Parameter 0 is the callback flag, so the code starts at 1.
        for (int i = 1; i <= InstallerCodeBytes; ++i) {
            code += digits[param(i) >> 4];
            code += digits[param(i) & 0x0F];
        }
        bool accepted = code == storedInstallerCode();
        // A wrong code also ends a login that was in force, and is still answered, with a first
        // byte of 0.
        loggedIn_ = accepted;
        if (accepted && param(0) == 1)
            callbackRequested_ = true;
        if (ackFirst)
            ack();
        Bytes data(LoginReplyBytes, 0);
        data[0] = accepted ? 1 : 0;
        reply(CommandCode::LoginReply, data);
        ackAfterData();
        break;
    }
    case CommandCode::Read: {
        // The address is split over two parameters, six high bits beside the memory flag and eight
        // low bits: 0x02 and 0x10 give 528. The offset counts from there.
        bool ram = (param(0) & ReadMemory::Ram) == ReadMemory::Ram;
        int high = param(0) & 0x3F;
        int low = param(1);
        int count = param(3);
        int offset = param(4);
        // A first reply kept from an earlier read goes out ahead of this read's own answer.
        if (!firstReplyKept_.empty()) {
            schedule(std::max(now + faults_.delayMs, busyUntil_), afresh(firstReplyKept_));
            firstReplyKept_.clear();
        }
        if (ackFirst)
            ack();
        Bytes data = readMemory(c, ram, high * 256 + low, offset, count, now);
        if (ram && high * 256 + low == RamAddress::DateTime && offset == 0)
            c.clockAnswered.assign(data.begin(), data.begin() + RamAddress::DateTimeCount);
        // The replies in the order they go out.
        std::vector<int> order;
        // 20 bytes give the chunks 0, 1 and 2; a count of 0 gives none, so no data frame follows.
        for (int i = 0; i * ReadChunk < count; ++i)
            order.push_back(i);
        if (order.size() > 1 && faults_.reverseReplies > 0) {
            --faults_.reverseReplies;
            std::reverse(order.begin(), order.end());
        }
        if (order.size() > 1 && faults_.firstReplyTwice > 0) {
            --faults_.firstReplyTwice;
            // Chunks 0, 1, 2 become 0, 0, 1, 2. If they were reversed just before, it is the last
            // chunk that comes twice.
            order.insert(order.begin() + 1, order.front());
        }
        for (size_t sent = 0; sent < order.size(); ++sent) {
            const int i = order[sent];
            int chunk = std::min(ReadChunk, count - i * ReadChunk);
            Bytes parameters(3 + ReadChunk, 0);
            // The chunk length sits in the top three bits, where 8 does not fit and is written as
            // 0: 4 gives 0x80, a full chunk 0x00.
            parameters[0] = static_cast<unsigned char>(((chunk % 8) << 5) | (high & 0x1F));
            parameters[1] = static_cast<unsigned char>(low);
            const bool persistent = faults_.persistentWrongEcho;
            if (persistent || faults_.wrongEcho > 0) {
                if (!persistent)
                    --faults_.wrongEcho;
                // The data stay right; only the echoed address is one too high.
                parameters[1] = static_cast<unsigned char>(low + 1);
            }
            // The offset tells the chunks of one read apart: 0, 8 and 16 for a read of 20 from
            // offset 0.
            parameters[2] = static_cast<unsigned char>(faults_.repeatOffset ? offset : offset + i * ReadChunk);
            std::copy_n(data.begin() + i * ReadChunk, chunk, parameters.begin() + 3);
            // The faults below act on the reply only once it has gone out.
            const bool keepFirst = sent == 0 && count > ReadChunk && faults_.firstReplyCopy > 0;
            // Emptied so that the checks after reply can tell whether a data frame was queued at
            // all; one dropped or replaced by a NAK leaves it empty.
            if (persistent || keepFirst)
                lastSentData_.clear();
            reply(ram ? CommandCode::DataRam : CommandCode::DataEeprom, parameters);
            if (keepFirst && !lastSentData_.empty()) {
                --faults_.firstReplyCopy;
                firstReplyKept_ = lastSentData_;
            }
            if (sent == 0 && order.size() > 1 && faults_.strayOffsetReply > 0) {
                --faults_.strayOffsetReply;
                const int further = offset + StrayOffsetShift;
                Bytes stray(3 + ReadChunk, 0);
                // No length bits are set, which stands for 8 bytes. For a read from offset 0 this
                // reply names offset 4 and carries bytes 4 to 11.
                stray[0] = static_cast<unsigned char>(high & 0x1F);
                stray[1] = static_cast<unsigned char>(low);
                stray[2] = static_cast<unsigned char>(further);
                // The same memory this read sees (it holds a frame more
                // than was asked for).
                std::copy_n(data.begin() + StrayOffsetShift, ReadChunk, stray.begin() + 3);
                reply(ram ? CommandCode::DataRam : CommandCode::DataEeprom, stray);
            }
            if (persistent && !lastSentData_.empty()) {
                const Bytes sent = lastSentData_;
                // The copies are marked as resends, so handleFrame withdraws those not yet begun
                // when the next request arrives.
                for (int k = 1; k <= WrongEchoResends; ++k)
                    schedule(now + faults_.delayMs + static_cast<int64_t>(k) * faults_.wrongEchoResendMs,
                             afresh(sent), true);
            }
        }
        ackAfterData();
        break;
    }
    case CommandCode::DataEeprom:
    case CommandCode::DataRam: {
        // The top three bits hold the count, with 0 standing for 8, as in the replies to a read.
        int count = param(0) >> 5;
        if (count == 0)
            count = 8;
        int address = (param(0) & 0x1F) * 256 + param(1);
        if (frame[3] == CommandCode::DataRam) {
            // Only a RAM write has its offset added; for the EEPROM the two address parameters are
            // the whole address.
            address += param(2);
            store(c.ram, address, p + 3, std::min(count, n - 3));
            // Reads of the date and time come from c.clock and not from the RAM image, so a write
            // has to set it too and restart its running time.
            if (address == RamAddress::DateTime && count >= RamAddress::DateTimeCount) {
                c.clock.assign(p + 3, p + 9);
                c.clockSetAt = now;
            }
        } else {
            store(c.eeprom, address, p + 3, std::min(count, n - 3));
        }
        ack();
        // ackTwiceAfter counts the acknowledged writes that pass before the fault acts. The second
        // ACK comes ackTwiceMs after the first was asked for.
        if (answer && faults_.ackTwice > 0 && faults_.ackTwiceAfter > 0) {
            --faults_.ackTwiceAfter;
        } else if (answer && faults_.ackTwice > 0) {
            --faults_.ackTwice;
            sendAck(FrameStart::Ack, program, answerFrom, now + faults_.ackTwiceMs);
        }
        break;
    }
    case CommandCode::ReadFlash: {
        // Block numbers come low byte first, unlike the memory addresses of a read.
        int block = param(1) * 256 + param(0);
        int blocks = param(2);
        ack();
        for (int i = 0; i < blocks; ++i) {
            // Each block travels in a frame of its own that names it; after block 0xFFFF the count
            // goes on at 0.
            int b = (block + i) & 0xFFFF;
            Bytes parameters = {static_cast<unsigned char>(b & 0xFF), static_cast<unsigned char>(b >> 8)};
            Bytes data = slice(c.flash, b * FlashBlock, FlashBlock);
            parameters.insert(parameters.end(), data.begin(), data.end());
            reply(CommandCode::FlashData, parameters);
        }
        break;
    }
    case CommandCode::FlashData: {
        int block = param(1) * 256 + param(0);
        // The two bytes of the block number are not data, and a short frame changes only the bytes
        // it brings.
        store(c.flash, block * FlashBlock, p + 2, std::min(FlashBlock, n - 2));
        ack();
        break;
    }
    case CommandCode::EraseFlashAddress:
    case CommandCode::EraseFlashPage: {
        // An address names the sector that holds its block, a page the
        // sector of that number.
        int sector = frame[3] == CommandCode::EraseFlashAddress
                         ? (param(1) * 256 + param(0)) * FlashBlock / FlashSectorSize
                         : param(0);
        Bytes erased(FlashSectorSize, 0xFF);
        store(c.flash, sector * FlashSectorSize, erased.data(), FlashSectorSize);
        ack();
        break;
    }
    case CommandCode::ResolveAddress: {
        // Bit 4 of the high byte is masked out before the lookup: 0x12 and 0x05 give 517, the key
        // setDescriptor must have used.
        int keypad = (param(0) & ~0x10) * 256 + param(1);
        auto it = c.descriptors.find(keypad);
        ack();
        // An unknown keypad address gets a descriptor the program refuses.
        Bytes descriptor = it == c.descriptors.end() ? Bytes{0x78, 0x00} : Bytes{it->second.first, it->second.second};
        reply(CommandCode::AddressReply, descriptor);
        break;
    }
    case CommandCode::Control: {
        unsigned char code = param(0);
        ++controls_[code];
        // Replaces the whole EEPROM, including an installer code placed there, so the next login
        // is checked against the restored bytes.
        if (code == ControlCode::DeepFactoryReset || code == ControlCode::RecoverFactoryDefaults)
            c.eeprom = c.factory;
        else if (code == ControlCode::StoreFactoryDefaults)
            c.factory = c.eeprom;
        else if (code == ControlCode::EndSession) {
            loggedIn_ = false;
            // The next session's first frame starts the sequence afresh,
            // at every station.
            heldBit_ = -1;
            stationSequences_.clear();
        }
        ack();
        break;
    }
    case CommandCode::RemoteCommand: {
        unsigned char code = param(0);
        if (code == RemoteCode::StateRequest) {
            if (ackFirst)
                ack();
            reply(CommandCode::StateReply, c.status);
            ackAfterData();
            break;
        }
        // Applied before the answer is formed, so a state reply shows the change already.
        applyRemote(c, Bytes(p, p + n));
        // On the local bus arm, disarm and bypass come marked and without
        // source flag: the fresh state is the answer.
        if ((code & RemoteCode::LocalBus) && !sourceFlag) {
            reply(CommandCode::StateReply, c.status);
        } else {
            ack();
        }
        break;
    }
    default:
        // A command not known here is acknowledged without any effect.
        ack();
        break;
    }
}

// Picks the list that answers for a RAM address in place of the image, or null if there is none.
// As a template it serves const and changeable components alike; the cast gives every return the
// same type.
template <typename C>
auto* CPanelSim::liveValues(C& c, int address)
{
    switch (address) {
    case RamAddress::DateTime: return &c.clock;
    case RamAddress::Outputs: return &c.outputs;
    case RamAddress::Analog: return &c.analog;
    case RamAddress::Wireless: return &c.wireless;
    case RamAddress::Relays: return &c.relays;
    default: return static_cast<decltype(&c.clock)>(nullptr);
    }
}

CPanelSim::Bytes CPanelSim::readMemory(const Component& c, bool ram, int address, int offset, int count,
                                       int64_t now) const
{
    Bytes data;
    // Live lists stand in for RAM only at offset 0. Every path returns ReadChunk bytes more than
    // count, zeros where nothing is known, so copying a chunk or the stray reply stays within
    // data.
    if (ram && offset == 0) {
        const Bytes running = SimClock::advance(c.clock, (now - c.clockSetAt) / MsPerSecond);
        const Bytes* live = address == RamAddress::DateTime ? &running : liveValues(c, address);
        if (live) {
            data = *live;
            data.resize(static_cast<size_t>(count) + ReadChunk, 0);
            return data;
        }
    }
    // Pointer 300 is 0x012C and gives 0x2C, 0x2C, 0x01: the low byte serves both kinds of reader.
    if (ram && address == RamAddress::EventPointer && offset == RamAddress::EventPointerOffset) {
        // Small rings take the pointer from the first byte, large ones from
        // the next two, low byte first.
        data = {static_cast<unsigned char>(c.eventPointer & 0xFF), static_cast<unsigned char>(c.eventPointer & 0xFF),
                static_cast<unsigned char>(c.eventPointer >> 8)};
        data.resize(static_cast<size_t>(count) + ReadChunk, 0);
        return data;
    }
    data = slice(ram ? c.ram : c.eeprom, address + offset, count);
    data.resize(static_cast<size_t>(count) + ReadChunk, 0);
    return data;
}

// Flips the lowest bit of every byte that the request reads, so a repeated read differs
// throughout. The request must be a whole read frame, as its parameters are taken without a length
// check.
void CPanelSim::moveReadMemory(Component& c, const Bytes& request)
{
    const unsigned char* p = request.data() + Frame::HeaderLength;
    const bool ram = (p[0] & ReadMemory::Ram) == ReadMemory::Ram;
    const int address = (p[0] & 0x3F) * 256 + p[1];
    const size_t count = p[3];
    const int offset = p[4];
    // The live values are read from their own lists, as readMemory does.
    Bytes* live = ram && offset == 0 ? liveValues(c, address) : nullptr;
    if (live) {
        if (live->size() < count)
            live->resize(count, 0);
        for (size_t i = 0; i < count; ++i)
            (*live)[i] ^= 1;
        return;
    }
    Bytes& image = ram ? c.ram : c.eeprom;
    for (size_t i = 0; i < count; ++i)
        image[(static_cast<size_t>(address + offset) + i) % image.size()] ^= 1;
}

void CPanelSim::applyRemote(Component& c, const Bytes& p)
{
    unsigned char code = p[0] & ~RemoteCode::LocalBus;
    unsigned char value = p.size() > 1 ? p[1] : 0;
    // The list grows to reach the index: setting entry 5 of an empty list makes six entries, the
    // first five 0.
    auto setIndexed = [](Bytes& list, int index, unsigned char state) {
        if (list.size() <= static_cast<size_t>(index))
            list.resize(index + 1, 0);
        list[index] = state;
    };
    switch (code) {
    case RemoteCode::ZoneBypass: {
        unsigned char mask = p.size() > 2 ? p[2] : 0;
        // Bypass toggles: the same mask sent twice leaves the zones as they were.
        c.status[value == RemoteCode::ZonesHigh ? 5 : 4] ^= mask;
        break;
    }
    // value is a bit mask: arming 0x02 while 0x01 is set gives 0x03, and disarming 0x01 then
    // leaves 0x02.
    case RemoteCode::Arm: c.status[6] |= value; break;
    case RemoteCode::Disarm: c.status[6] &= static_cast<unsigned char>(~value); break;
    case RemoteCode::OutputEnable: setIndexed(c.outputs, value, 1); break;
    case RemoteCode::OutputDisable: setIndexed(c.outputs, value, 0); break;
    case RemoteCode::RelayEnable: setIndexed(c.relays, value, 1); break;
    case RemoteCode::RelayDisable: setIndexed(c.relays, value, 0); break;
    default: break;
    }
}

// heldBit_ and lastExecuted_ hold the state of one station at a time. On a change they are put
// away under the station left and filled from the entry of the new one, which is then erased
// because its state lives in the two fields.
void CPanelSim::useStationSequence(int station)
{
    if (station == sequenceStation_)
        return;
    HeldSequence& left = stationSequences_[sequenceStation_];
    left.bit = heldBit_;
    left.lastExecuted = std::move(lastExecuted_);
    HeldSequence& taken = stationSequences_[station];
    heldBit_ = taken.bit;
    lastExecuted_ = std::move(taken.lastExecuted);
    stationSequences_.erase(station);
    sequenceStation_ = station;
}

// Under holdSequence an answer carries the bit of its request, or the opposite one when the fault
// asks for it.
int CPanelSim::heldAnswerBit() const
{
    return faults_.answerNextBit ? answerBit_ ^ 1 : answerBit_;
}

// An ACK or NAK shows the present sequence bit without moving it on; that is left to data frames.
// The last two bytes are room for the CRC that queueFrame seals.
void CPanelSim::sendAck(unsigned char start, unsigned char to, unsigned char from, int64_t now)
{
    const int bit = faults_.holdSequence ? heldAnswerBit() : sequenceBit_;
    if (start == FrameStart::Ack && faults_.broadcastAck > 0) {
        --faults_.broadcastAck;
        to = StationAddress::Broadcast;
    }
    Bytes frame = {start, static_cast<unsigned char>(to | (bit ? StationAddress::SequenceBit : 0)), from, 0, 0};
    queueFrame(frame, false, now);
}

void CPanelSim::sendData(unsigned char to, unsigned char from, unsigned char command, const Bytes& parameters,
                         int64_t now)
{
    const int bit = faults_.holdSequence ? heldAnswerBit() : sequenceBit_;
    // Decided before the command may be replaced, so countBitsClear still acts on a read answered
    // under another command.
    const bool memory = command == CommandCode::DataRam || command == CommandCode::DataEeprom;
    if (faults_.answerFrom >= 0)
        from = static_cast<unsigned char>(faults_.answerFrom & StationAddress::Mask);
    if (memory && faults_.readsAnsweredAs != 0)
        command = faults_.readsAnsweredAs;
    Bytes frame = {FrameStart::Fresh, static_cast<unsigned char>(to | (bit ? StationAddress::SequenceBit : 0)), from,
                   command};
    frame.insert(frame.end(), parameters.begin(), parameters.end());
    // With the length bits cleared, a short chunk claims to be a full one of 8 bytes.
    if (memory && faults_.countBitsClear && frame.size() > Frame::HeaderLength)
        frame[Frame::HeaderLength] &= 0x1F;
    frame.resize(frame.size() + 2);
    if (!faults_.holdSequence)
        sequenceBit_ ^= 1;
    queueFrame(frame, true, now);
}

// The order matters: addresses are falsified before the CRC is sealed, so those frames stay valid,
// while damage to the CRC or the length comes after it and shows.
void CPanelSim::queueFrame(Bytes frame, bool data, int64_t now)
{
    // A dropped frame returns before lastSentData_ is set, so a NAK brings back the data frame
    // before it.
    if (data && faults_.drop > 0) {
        if (faults_.dropAfter > 0) {
            --faults_.dropAfter;
        } else {
            --faults_.drop;
            return;
        }
    }
    if (faults_.foreignSource > 0) {
        --faults_.foreignSource;
        frame[2] = ForeignAddress;
    }
    if (faults_.foreignDestination > 0) {
        --faults_.foreignDestination;
        // The sequence bit shares this byte with the address and is kept.
        frame[1] = static_cast<unsigned char>((frame[1] & StationAddress::SequenceBit) | ForeignAddress);
    }
    int length = static_cast<int>(frame.size());
    Frame::sealCrc(frame.data(), length);
    // A line that lets a backlog go as a trickle keeps the order: what is
    // answered meanwhile leaves behind it.
    int64_t due = std::max({now + faults_.delayMs, busyUntil_, trickleUntil_});
    if (lateSpell_) {
        // One frame after the other, in the order queued.
        due = std::max(due, lateLastDue_ + (data ? faults_.lateReplyGapMs : faults_.lateAckGapMs));
        // Each frame moves the mark on: replies with a gap of 200 after a mark of 5000 leave at
        // 5200 and 5400.
        lateLastDue_ = due;
    }
    // Kept before the faults below spoil the frame, so a repeat asked for by NAK goes out whole.
    if (data)
        lastSentData_ = frame;
    if (data && faults_.lateDuplicate > 0) {
        --faults_.lateDuplicate;
        schedule(due + faults_.lateDuplicateMs, afresh(frame));
    }
    if (faults_.badCrc > 0) {
        --faults_.badCrc;
        frame[length - 1] ^= 0xFF;
    }
    if (data && faults_.truncate > 0) {
        --faults_.truncate;
        // At least one byte is left, and truncateTo cannot lengthen the frame.
        frame.resize(std::min<size_t>(frame.size(), static_cast<size_t>(std::max(1, faults_.truncateTo))));
    }
    schedule(due, frame);
    if (data && faults_.repeat > 0) {
        --faults_.repeat;
        Bytes again = frame;
        again[0] = FrameStart::Repeat;
        Frame::sealCrc(again.data(), static_cast<int>(again.size()));
        // With the same due time it is queued behind the frame it repeats.
        schedule(due, again);
    }
}

// Keeps pending_ ordered by due time, with equal times in the order they came: a frame due at 200
// goes behind others due at 200 and before one due at 300. While the line holds, frames go to
// held_ and their due time is given up.
void CPanelSim::schedule(int64_t due, Bytes frame, bool resend)
{
    if (holding_) {
        held_.push_back(std::move(frame));
        return;
    }
    auto at = std::find_if(pending_.begin(), pending_.end(), [due](const Pending& p) { return p.due > due; });
    // A frame partly written already stays first.
    if (at == pending_.begin() && at != pending_.end() && at->taken > 0)
        ++at;
    pending_.insert(at, Pending{due, std::move(frame), 0, resend});
}

void CPanelSim::scheduleBroadcasts(int64_t now)
{
    if (faults_.broadcastEveryMs <= 0)
        return;
    // The first broadcast comes one interval after the first call.
    if (nextBroadcast_ < 0)
        nextBroadcast_ = now + faults_.broadcastEveryMs;
    // Catches up on what fell due since the last call: with an interval of 100 begun at 0, a call
    // at 350 queues 100, 200 and 300 and leaves 400 as next.
    for (; nextBroadcast_ <= now; nextBroadcast_ += faults_.broadcastEveryMs) {
        Bytes frame = {FrameStart::Fresh, StationAddress::Broadcast, BroadcastingStation, CommandCode::Control,
                       ControlCode::Apply, 0, 0};
        Frame::sealCrc(frame.data(), static_cast<int>(frame.size()));
        // Another station's frame: nothing this panel holds back holds it.
        auto at = std::find_if(pending_.begin(), pending_.end(),
                               [this](const Pending& p) { return p.due > nextBroadcast_; });
        if (at == pending_.begin() && at != pending_.end() && at->taken > 0)
            ++at;
        pending_.insert(at, Pending{nextBroadcast_, std::move(frame), 0, false});
    }
}

// Tells whether a read of the clock goes unanswered; refuse is set when a NAK shall be sent for it
// instead of silence.
bool CPanelSim::ignoresClockRead(const Component& c, const Bytes& frame, bool& refuse) const
{
    refuse = false;
    // A read has four header bytes, five parameters and two CRC bytes; anything shorter has no
    // offset at byte 8.
    if (frame.size() < 11 || frame[3] != CommandCode::Read || (frame[4] & ReadMemory::Ram) != ReadMemory::Ram)
        return false;
    // Address and offset are added, so a read that reaches the clock by its offset is caught as
    // well.
    const int address = (frame[4] & 0x3F) * 256 + frame[5] + frame[8];
    if (address < RamAddress::DateTime || address > RamAddress::DateTime + 2)
        return false;
    // The main component is told by its place in memory, so c must be a reference into components_
    // and not a copy.
    if (&c != &components_[0])
        return faults_.stationsIgnoreClockReads;
    refuse = faults_.mainRefusesClockReads;
    return faults_.mainIgnoresClockReads || faults_.mainRefusesClockReads;
}

void CPanelSim::schedulePauseCopy()
{
    if (faults_.pauseCopy <= 0 || lastAcknowledged_.empty())
        return;
    --faults_.pauseCopy;
    // The due time counts from the acknowledgement, not from this call, so a copy noticed late may
    // be due at once.
    schedule(lastAckAt_ + faults_.pauseCopyMs, afresh(lastAcknowledged_));
    // One acknowledgement gives at most one copy; the next needs a new one.
    lastAcknowledged_.clear();
}

// Gives a copy the next sequence bit and a fresh start byte, so it looks like new data and not
// like a repeat, and moves sequenceBit_ on as a sent frame would. The frame must not be empty.
CPanelSim::Bytes CPanelSim::afresh(const Bytes& frame)
{
    Bytes copy = frame;
    copy[0] = FrameStart::Fresh;
    copy[1] = static_cast<unsigned char>((copy[1] & StationAddress::Mask) |
                                         (sequenceBit_ ? StationAddress::SequenceBit : 0));
    sequenceBit_ ^= 1;
    Frame::sealCrc(copy.data(), static_cast<int>(copy.size()));
    return copy;
}
