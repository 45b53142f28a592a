#include "controller/CMemoryReplies.h"

#include "link/Frame.h"

#include <algorithm>

namespace {

// Parameter bytes before the data of a memory reply: count, address, offset.
constexpr int Header = 3;
constexpr int OffsetByte = 2;

} // namespace

CMemoryReplies::CMemoryReplies(int requestOffset, int wanted, bool& numbered)
    : requestOffset(requestOffset),
      wanted(std::max(wanted, 0)),
      numbered(numbered),
      image(static_cast<size_t>(this->wanted), 0),
      arrived(static_cast<size_t>(this->wanted), false)
{
}

CMemoryReplies::Reply CMemoryReplies::readReply(const unsigned char* parameters, int count) const
{
    // A read carries at most 255 bytes, so the one-byte offset names every
    // place of it.
    return Reply{(parameters[OffsetByte] - requestOffset) & 0xFF,
                 std::vector<unsigned char>(parameters, parameters + count),
                 std::vector<unsigned char>(parameters + Header, parameters + count)};
}

CMemoryReplies::Outcome CMemoryReplies::take(const unsigned char* parameters, int count)
{
    if (count <= Header)
        return Ignored;
    const Reply reply = readReply(parameters, count);
    // An offset outside the read answers another request, whichever way
    // the station numbers.
    if (reply.place >= wanted)
        return Ignored;
    if (!numbered && reply.place != 0)
        return learnNumbering(reply);
    replies.push_back(reply);
    return put(reply);
}

CMemoryReplies::Outcome CMemoryReplies::takeAfterwards(const unsigned char* parameters, int count)
{
    if (count <= Header)
        return Ignored;
    // A read that fits in one frame is its first whole answer: no copy can
    // stand for a part of it, and a later answer (to the repeat of the
    // request, the panel's memory moved meanwhile) is let go.
    if (wanted <= Frame::MemoryReplyData)
        return Ignored;
    const Reply reply = readReply(parameters, count);
    if (reply.place >= wanted)
        return Ignored;
    if (numbered)
        return put(reply);
    if (reply.place != 0)
        return learnNumbering(reply);
    if (!replies.empty() && reply.parameters == replies[repeated % replies.size()].parameters) {
        ++repeated;
        return Ignored;
    }
    return Disagrees;
}

CMemoryReplies::Outcome CMemoryReplies::learnNumbering(const Reply& reply)
{
    // Every reply so far carried the request's offset: from a numbering
    // station they all hold the read's first bytes, and its next reply
    // begins where the longest of them ends.
    size_t first = 0;
    for (const Reply& each : replies)
        first = std::max(first, each.data.size());
    if (first == 0 || static_cast<size_t>(reply.place) != first)
        return Ignored;
    numbered = true;
    std::fill(arrived.begin(), arrived.end(), false);
    appended = 0;
    for (const Reply& each : replies) {
        if (put(each) == Disagrees) {
            // Read either way, these replies hold a copy: nothing tells how
            // the station numbers.
            numbered = false;
            return Disagrees;
        }
    }
    replies.push_back(reply);
    return put(reply);
}

CMemoryReplies::Outcome CMemoryReplies::put(const Reply& reply)
{
    if (!numbered) {
        const int n = std::max(std::min(static_cast<int>(reply.data.size()), wanted - appended), 0);
        std::copy_n(reply.data.begin(), n, image.begin() + appended);
        std::fill_n(arrived.begin() + appended, n, true);
        appended += n;
        return n > 0 ? Taken : Ignored;
    }
    bool added = false;
    for (size_t i = 0; i < reply.data.size() && reply.place + static_cast<int>(i) < wanted; ++i) {
        const size_t at = static_cast<size_t>(reply.place) + i;
        if (arrived[at]) {
            if (image[at] != reply.data[i])
                return Disagrees;
            continue;
        }
        image[at] = reply.data[i];
        arrived[at] = true;
        added = true;
    }
    return added ? Taken : Ignored;
}

int CMemoryReplies::contiguous() const
{
    int n = 0;
    while (n < wanted && arrived[static_cast<size_t>(n)])
        ++n;
    return n;
}

int CMemoryReplies::held() const
{
    const int n = contiguous();
    return numbered || n >= wanted ? n : 0;
}

std::vector<unsigned char> CMemoryReplies::bytes() const
{
    return std::vector<unsigned char>(image.begin(), image.begin() + held());
}
