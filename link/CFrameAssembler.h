#pragma once
// Assembles panel frames from the bytes of a link as they arrive, in any
// pieces. A data frame opens with 0x16 or 0x02 and is complete at six bytes
// plus the parameter count its command byte announces; an ACK or NAK opens
// with 0x06 or 0x15 and is complete at five. Bytes outside a frame are
// ignored, and a frame left unfinished for more than 150 ms is dropped.

#include "link/Frame.h"

class CFrameAssembler {
public:
    static constexpr int FrameSilenceLimit = 150;

    // Takes one byte; true when it completes a frame, which frame() and
    // length() then hold until the next byte opens another.
    bool push(unsigned char byte);
    // Time passed without bytes; true when a partial frame was dropped.
    bool silence(int elapsedMs);
    void reset();

    bool inFrame() const { return inFrame_; }
    const unsigned char* frame() const { return frame_; }
    int length() const { return length_; }

private:
    unsigned char frame_[Frame::BufferSize] = {};
    int length_ = 0;
    int expected_ = -1;  // parameter bytes; -1 until the command byte is in
    int frameSilence_ = 0;
    bool inFrame_ = false;
};
