#include "controller/CMemoryReplies.h"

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

CMemoryReplies::Outcome CMemoryReplies::take(const unsigned char* parameters, int count)
{
    if (count <= Header)
        return Ignored;
    // A read carries at most 255 bytes, so the one-byte offset names every
    // place of it.
    Reply reply{(parameters[OffsetByte] - requestOffset) & 0xFF,
                std::vector<unsigned char>(parameters + Header, parameters + count)};
    // An offset outside the read answers another request, whichever way
    // the station numbers.
    if (reply.place >= wanted)
        return Ignored;
    if (reply.place != 0 && !numbered) {
        numbered = true;
        // What was appended so far came with the request's offset: it all
        // belongs at the start of the read.
        std::vector<Reply> earlier;
        earlier.swap(replies);
        std::fill(arrived.begin(), arrived.end(), false);
        appended = 0;
        for (Reply& each : earlier) {
            each.place = 0;
            replies.push_back(each);
            if (put(each) == Disagrees)
                return Disagrees;
        }
    }
    replies.push_back(reply);
    return put(reply);
}

CMemoryReplies::Outcome CMemoryReplies::put(const Reply& reply)
{
    if (!numbered) {
        const int n = std::min(static_cast<int>(reply.data.size()), wanted - appended);
        std::copy_n(reply.data.begin(), std::max(n, 0), image.begin() + appended);
        std::fill_n(arrived.begin() + appended, std::max(n, 0), true);
        appended += std::max(n, 0);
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

int CMemoryReplies::held() const
{
    int n = 0;
    while (n < wanted && arrived[static_cast<size_t>(n)])
        ++n;
    return n;
}

std::vector<unsigned char> CMemoryReplies::bytes() const
{
    return std::vector<unsigned char>(image.begin(), image.begin() + held());
}
