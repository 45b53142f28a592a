#pragma once
// The data of the replies to one memory read, put together as the panel
// means them.
//
// A read longer than one frame comes back in several replies, and panels
// differ in the offset byte they give each one: some repeat the request's
// offset in every reply, which then only follow each other in the order the
// panel sends them; others give each reply the offset of its own first byte.
// Replies are appended in arrival order until a reply shows that its station
// numbers them: one whose offset is the place a numbering station's next
// reply would have, the request's offset plus the bytes its replies so far
// would have given; from then on, for the rest of the connection, each reply
// is placed where its offset says. A reply that fits neither reading answers
// some other request and is dropped.
//
// Placing keeps a lost reply's bytes from being filled by the next one,
// drops an exact copy of a reply already held, and shows when two replies
// claim the same bytes with different values: one of them is a stale copy
// from an earlier read, and which one cannot be told, so the read is not to
// be trusted. Appended replies are sure only once all of them came: a lost
// one moves those after it to its place, so a read left short holds
// nothing. And a copy appended as the next part shows only in what comes
// after the read seems whole: a reply too many (see takeAfterwards).

#include <cstddef>
#include <vector>

class CMemoryReplies {
public:
    enum Outcome {
        Taken,      // the reply's bytes are held
        Ignored,    // a copy of bytes already held, or a reply to another request
        Disagrees,  // the reply holds other values for bytes already held
    };

    // requestOffset: the offset byte of the request; wanted: the bytes it
    // asks for. numbered: whether the station is known to number its
    // replies; set here when a reply shows it.
    CMemoryReplies(int requestOffset, int wanted, bool& numbered);

    // parameters: a reply's parameter bytes (count, address, offset, data),
    // its address already found to be the one read.
    Outcome take(const unsigned char* parameters, int count);
    // A reply echoing the read's address that came once every byte was held.
    // A panel that answers the program's repeat of the request (its first
    // answer came after the acknowledgement wait) sends the whole answer
    // again, reply for reply; anything else that holds bytes of the read
    // means a copy was taken for one of its parts, or the panel's memory
    // moved between the two answers, so that nothing tells which bytes
    // belong together: Disagrees. A read of one frame is its first answer,
    // and anything later is Ignored. A reply whose offset shows the station
    // numbers still teaches that, and is placed.
    Outcome takeAfterwards(const unsigned char* parameters, int count);

    // Bytes that can be used, from the first of the read: up to the first
    // gap where the station numbers its replies; while they are appended,
    // all of them or, the read being short, none.
    int held() const;
    bool complete() const { return contiguous() >= wanted; }
    // Those bytes.
    std::vector<unsigned char> bytes() const;

private:
    struct Reply {
        int place;
        std::vector<unsigned char> parameters;
        std::vector<unsigned char> data;
    };
    Reply readReply(const unsigned char* parameters, int count) const;
    // Whether the reply is the one a numbering station would send next; if
    // so the station is taken to number, and the replies so far are placed
    // at the read's start where their offset put them. Disagrees when they
    // do not agree there (the station's habit then stays unknown).
    Outcome learnNumbering(const Reply& reply);
    Outcome put(const Reply& reply);
    int contiguous() const;

    int requestOffset;
    int wanted;
    bool& numbered;
    // Every reply taken, in the order they came, so that they can be placed
    // again once the station shows it numbers them.
    std::vector<Reply> replies;
    std::vector<unsigned char> image;
    std::vector<bool> arrived;
    int appended = 0;
    // Replies of a second whole answer seen so far.
    std::size_t repeated = 0;
};
