/*
 * Collects link bytes one at a time until the frame they open has its full length. push() starts
 * on an opening byte and reads the expected length from the command byte, while silence() adds up
 * the time since the last byte. A finished frame stays in the buffer until the next opening byte
 * overwrites it, so the caller reads it before pushing on.
 */
#include "link/CFrameAssembler.h"

#include "link/ProtocolCodes.h"

bool CFrameAssembler::push(unsigned char byte)
{
    if (!inFrame_) {
        if (Frame::isDataStart(byte))
            expected_ = -1;
        else if (Frame::isAckOrNak(byte))
            expected_ = 0;
        else
            return false;
        frame_[0] = byte;
        length_ = 1;
        frameSilence_ = 0;
        inFrame_ = true;
        return false;
    }

    frameSilence_ = 0;
    // A repeat whose head was cut short by a fresh transmission: the panel
    // started over, so does the assembler.
    if (frame_[0] == FrameStart::Repeat && length_ < Frame::HeaderLength && byte == FrameStart::Fresh) {
        frame_[0] = byte;
        length_ = 1;
        expected_ = -1;
        return false;
    }
    frame_[length_++] = byte;
    if (length_ == Frame::HeaderLength && expected_ < 0)
        expected_ = Frame::parameterCount(byte);

    // With two parameter bytes announced, a data frame completes at eight bytes; before the
    // command byte, expected_ is -1 and it cannot complete.
    bool complete = Frame::isAckOrNak(frame_[0]) ? length_ == Frame::AckLength
                                                  : expected_ >= 0 && length_ == 6 + expected_;
    if (complete)
        inFrame_ = false;
    return complete;
}

bool CFrameAssembler::silence(int elapsedMs)
{
    if (!inFrame_)
        return false;
    frameSilence_ += elapsedMs;
    if (frameSilence_ <= FrameSilenceLimit)
        return false;
    reset();
    return true;
}

void CFrameAssembler::reset()
{
    inFrame_ = false;
    length_ = 0;
    expected_ = -1;
    frameSilence_ = 0;
}
