// Telling the replies of one request from those of others: the address a
// memory reply echoes, the place its offset byte gives its data, the block a
// flash reply carries; and ending every collection at the first Cancel.

#include "controller/CGestor.h"

#include "controller/CMemoryReplies.h"
#include "controller/ControllerTexts.h"

#include <vector>

namespace {

// Parameter bytes before the data of a flash reply: the block, low first.
constexpr int FlashReplyHeader = 2;
// Block addresses are 16 bits wide.
constexpr int LastFlashBlock = 0xFFFF;

} // namespace

bool CGestor::echoesAddress(const unsigned char* data, int count, int address)
{
    return count >= 2 && (data[0] & 0x1F) == ((address >> 8) & 0x1F) && data[1] == (address & 0xFF);
}

bool CGestor::waitMemoryReply(int address, unsigned char command1, unsigned char command2,
                              unsigned char command3)
{
    for (;;) {
        if (!protocol.waitReply(command1, command2, command3))
            return false;
        int count = 0;
        const unsigned char* data = protocol.getReplyData(count);
        // The first two bytes echo the address read; anything else answers
        // an earlier request (a late reply, a repeat) and is not ours.
        if (echoesAddress(data, count, address))
            return true;
        log.writeLine(ControllerText::AddressMismatch);
    }
}

bool CGestor::waitCancelled() const
{
    return !protocol.isTimedOut() && protocol.getLastError() == ControllerText::Aborted;
}

CGestor::Collected CGestor::collectMemoryReplies(int address, int offset, int wanted,
                                                 std::vector<unsigned char>& bytes, unsigned char command1,
                                                 unsigned char command2, unsigned char command3)
{
    CMemoryReplies replies(offset, wanted, repliesNumberedBy(protocol.getDestination()));
    Collected end = Collected::Whole;
    while (end == Collected::Whole) {
        const ReadState state = settleRead(replies, address, command1, command2, command3);
        if (state == ReadState::Distrusted) {
            bytes.clear();
            return Collected::Disagreed;
        }
        if (state == ReadState::Whole)
            break;
        if (!waitMemoryReply(address, command1, command2, command3)) {
            end = waitCancelled() ? Collected::Cancelled : Collected::Stopped;
            break;
        }
        int count = 0;
        const unsigned char* data = protocol.getReplyData(count);
        if (replies.take(data, count) == CMemoryReplies::Disagrees) {
            distrustRead();
            bytes.clear();
            return Collected::Disagreed;
        }
    }
    if (end == Collected::Cancelled)
        lastError = ControllerText::Aborted;
    bytes = replies.bytes();
    return end;
}

bool CGestor::repliesStayWhole(CMemoryReplies& replies, int address, unsigned char command1,
                               unsigned char command2, unsigned char command3)
{
    // A panel slower than the acknowledgement wait answers the repeat of the
    // request too: its second answer is checked against the first as it
    // comes, so that none of it is left over for the next read.
    while (protocol.takeOwedReply(command1, command2, command3)) {
        int count = 0;
        const unsigned char* data = protocol.getReplyData(count);
        if (echoesAddress(data, count, address) && replies.takeAfterwards(data, count) == CMemoryReplies::Disagrees)
            return false;
    }
    return true;
}

CGestor::ReadState CGestor::settleRead(CMemoryReplies& replies, int address, unsigned char command1,
                                       unsigned char command2, unsigned char command3)
{
    if (!replies.complete())
        return ReadState::Open;
    if (!repliesStayWhole(replies, address, command1, command2, command3)) {
        distrustRead();
        return ReadState::Distrusted;
    }
    // A late part that showed the station numbers its replies may have
    // opened a gap the rest of the answer fills.
    return replies.complete() ? ReadState::Whole : ReadState::Open;
}

void CGestor::distrustRead()
{
    protocol.clearQueue();
    protocol.distrustAnswer();
    log.writeLine(ControllerText::RepliesDisagree);
}

bool CGestor::waitFlashReply(int block)
{
    for (;;) {
        if (!protocol.waitReply(CommandCode::FlashData, CommandCode::DataEeprom, CommandCode::DataRam))
            return false;
        int count = 0;
        const unsigned char* data = protocol.getReplyData(count);
        // A block of another read would put its bytes in the wrong place.
        if (count >= FlashReplyHeader && data[0] + 256 * data[1] == block)
            return true;
        log.writeLine(ControllerText::AddressMismatch);
    }
}

CGestor::Collected CGestor::collectFlashBlocks(int firstBlock, int skip, int wanted,
                                               std::vector<unsigned char>& bytes, bool stepEach)
{
    bytes.clear();
    for (int b = 0; static_cast<int>(bytes.size()) < wanted; ++b) {
        // Blocks come in order: once one is lost, those after it are
        // dropped until the wait gives up.
        if (!waitFlashReply((firstBlock + b) & LastFlashBlock)) {
            if (!waitCancelled())
                return Collected::Stopped;
            lastError = ControllerText::Aborted;
            return Collected::Cancelled;
        }
        int count = 0;
        const unsigned char* data = protocol.getReplyData(count);
        for (int i = FlashReplyHeader; i < count && static_cast<int>(bytes.size()) < wanted; ++i) {
            if (skip > 0)
                --skip;
            else
                bytes.push_back(data[i]);
        }
        if (stepEach && static_cast<int>(bytes.size()) < wanted && !stepProgress(1, std::string()))
            return Collected::Cancelled;
    }
    return Collected::Whole;
}
