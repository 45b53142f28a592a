// Downloading the panel's event memory into the component's event list.

#include "controller/CGestor.h"

#include "controller/COperationFrame.h"
#include "controller/ControllerTexts.h"
#include "link/ProtocolCodes.h"
#include "model/CEstat.h"
#include "model/CEvents.h"
#include "model/CModel.h"
#include "model/Helpers.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Largest number of record bytes one request asks for.
constexpr int ChunkBytes = 64;
// A chunk whose replies disagree is asked for again as often as a block
// group that brings nothing.
constexpr int DistrustedChunkRetries = 3;
constexpr int FlashBlockBytes = 16;
constexpr unsigned char ErasedCell = 0xFF;
constexpr unsigned char PhoneCallMark = 0xFE;
// The hour byte of a compact record; anything above marks another layout.
constexpr int LastHour = 23;

// Decodes one record by the ring's layout; null for an empty slot, a record
// of a layout the format does not read, or one the decoder refuses.
std::unique_ptr<CEvent> decodeRecord(const unsigned char* record, int size, int format)
{
    auto at = [&](int i) { return i < size ? record[i] : ErasedCell; };
    if (at(0) == ErasedCell && at(1) == ErasedCell && at(2) == ErasedCell)
        return nullptr;
    const size_t length = static_cast<size_t>(size);
    const bool compactHour = at(2) <= LastHour;
    auto event = std::make_unique<CEvent>();
    bool decoded = false;
    switch (format) {
    case EventLogContactId:
        if (compactHour)
            decoded = event->decodeMemoryRecord(record, length);
        else if (at(0) == PhoneCallMark)
            decoded = event->decodePhoneCall(record, length, false);
        else
            decoded = event->decodeContactId(record, length, false);
        break;
    case EventLogContactIdExtended:
        if (at(0) == PhoneCallMark)
            decoded = event->decodePhoneCall(record, length, true);
        else
            decoded = event->decodeContactId(record, length, true);
        break;
    default:
        if (compactHour)
            decoded = event->decodeMemoryRecord(record, length);
        break;
    }
    return decoded ? std::move(event) : nullptr;
}

} // namespace

bool CGestor::receiveEventsItem(TreeItemId item, COperationFrame& frame)
{
    // The state brings the panel's event pointer; only then is it known how
    // much there is to fetch.
    if (!readState(false))
        return false;
    const int steps = countSteps(item, true);
    if (steps < 1) {
        lastError = ControllerText::NothingToReceive;
        return false;
    }
    frame.openDialog("Receiving...", "Receiving...", steps);
    return receiveEvents();
}

bool CGestor::receiveEvents()
{
    CModel* component = addressedComponent();
    if (!component)
        return false;
    postponePoll();
    CEvents& events = component->getEvents();
    const int capacity = events.getCapacity();
    const int size = events.getBytesPerEvent();
    if (capacity < 1 || size < 1 || size > ChunkBytes) {
        lastError = ControllerText::NothingToReceive;
        return false;
    }
    const int end = component->getState().getEventPointer();
    if (end < 0 || end >= capacity) {
        lastError = ControllerText::IncorrectValue;
        return false;
    }
    // A pointer kept from before the ring's size was known is brought into it.
    events.setReadPointer(events.getReadPointer() % capacity);
    if (events.receiveAll) {
        // The whole ring but the slot the panel writes next, oldest first.
        events.setReadPointer(end + 1 < capacity ? end + 1 : 0);
    }
    const int perChunk = ChunkBytes / size;
    int distrusted = 0;
    // The read pointer moves by the records that arrived whole: what is
    // missing is asked for again, so no event is passed over.
    while (events.getReadPointer() != end) {
        const int pointer = events.getReadPointer();
        const int run = pointer < end ? end - pointer : capacity - pointer;
        int received = 0;
        Collected collected = Collected::Whole;
        if (!receiveEventChunk(component, std::min(run, perChunk), received, collected))
            return false;
        events.setReadPointer(pointer + received);
        // What came before the Cancel is kept; nothing more is asked for.
        if (collected == Collected::Cancelled)
            return false;
        if (collected == Collected::Disagreed) {
            if (++distrusted > DistrustedChunkRetries) {
                lastError = ControllerText::RepliesDisagree;
                return false;
            }
            if (!checkAbort())
                return false;
            continue;
        }
        distrusted = 0;
        // The line went while the records were awaited: the protocol has
        // said so, and asking again would only be refused as not connected.
        if (received == 0 && !protocol.isStarted()) {
            lastError = protocol.getLastError();
            return false;
        }
        if (received == 0) {
            if (!checkAbort())
                return false;
            continue;
        }
        if (!stepProgress(1, std::string()))
            return false;
    }
    return true;
}

bool CGestor::receiveEventChunk(CModel* component, int slots, int& received, Collected& end)
{
    CEvents& events = component->getEvents();
    const int size = events.getBytesPerEvent();
    const int first = events.getReadPointer();
    const int wanted = slots * size;
    const std::string destination = component->getBusDir();
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(wanted) + FlashBlockBytes);
    received = 0;

    if (events.isInMemory()) {
        std::string base = events.getAddress();
        const int address = (hexToInt(base) + first * size) & 0xFFFF;
        if (!protocol.buildBlockRead(destination, base, true, first, size, slots) || !protocol.send()) {
            lastError = protocol.getLastError();
            return false;
        }
        // Either memory's reply, or a flash reply, answers: the ring's own
        // memory is preferred.
        end = collectMemoryReplies(address, 0, wanted, bytes, CommandCode::DataEeprom, CommandCode::DataRam,
                                   CommandCode::FlashData);
    } else {
        // The first record need not start a block: the block that holds it
        // is read and the bytes before the record are dropped, enough blocks
        // being asked for to hold the last record whole.
        const int startByte = first * size;
        const int lead = startByte % FlashBlockBytes;
        const int firstBlock = (hexToInt(events.getFlashAddress()) + startByte / FlashBlockBytes) & 0xFFFF;
        const int blocks = (lead + wanted + FlashBlockBytes - 1) / FlashBlockBytes;
        std::string blockText = intToHexString(firstBlock);
        if (!protocol.buildReadFlash(destination, blockText, blocks) || !protocol.send()) {
            lastError = protocol.getLastError();
            return false;
        }
        end = collectFlashBlocks(firstBlock, lead, wanted, bytes, false);
    }

    received = static_cast<int>(bytes.size()) / size;
    for (int r = 0; r < received; ++r) {
        if (auto event = decodeRecord(&bytes[static_cast<size_t>(r) * size], size, events.getFormat()))
            events.addEvent(std::move(event));
    }
    return true;
}
