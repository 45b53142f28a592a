#pragma once
// The data of the replies to one memory read, put together as the panel
// means them.
//
// A read longer than one frame comes back in several replies, and panels
// differ in the offset byte they give each one: some repeat the request's
// offset in every reply, which then only follow each other in the order the
// panel sends them; others give each reply the offset of its own first byte.
// Replies are appended in arrival order until a reply shows that its station
// numbers them (an offset inside the read other than the request's own);
// from then on, for the rest of the connection, each reply is placed where
// its offset says. Placing keeps a lost reply's bytes from being filled by
// the next one, drops an exact copy of a reply already held, and shows when
// two replies claim the same bytes with different values: one of them is a
// stale copy from an earlier read, and which one cannot be told, so the read
// is not to be trusted.

#include <vector>

class CMemoryReplies {
public:
    enum Outcome {
        Taken,      // the reply's bytes are held
        Ignored,    // a copy of bytes already held, or bytes outside the read
        Disagrees,  // the reply holds other values for bytes already held
    };

    // requestOffset: the offset byte of the request; wanted: the bytes it
    // asks for. numbered: whether the station is known to number its
    // replies; set here when a reply shows it.
    CMemoryReplies(int requestOffset, int wanted, bool& numbered);

    // parameters: a reply's parameter bytes (count, address, offset, data),
    // its address already found to be the one read.
    Outcome take(const unsigned char* parameters, int count);

    // Bytes held from the first of the read up to the first gap.
    int held() const;
    bool complete() const { return held() >= wanted; }
    // Those bytes.
    std::vector<unsigned char> bytes() const;

private:
    struct Reply {
        int place;
        std::vector<unsigned char> data;
    };
    Outcome put(const Reply& reply);

    int requestOffset;
    int wanted;
    bool& numbered;
    // Every reply taken, so that they can be placed again once the station
    // shows it numbers them.
    std::vector<Reply> replies;
    std::vector<unsigned char> image;
    std::vector<bool> arrived;
    int appended = 0;
};
