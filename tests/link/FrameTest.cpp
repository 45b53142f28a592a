/*
 * Checks the frame format from both sides: the CRC and the parameter count that a command byte
 * announces, and the assembler that uses such lengths to cut frames out of a stream of bytes.
 * Bytes go in one at a time through feed(), which collects each frame as it completes. The
 * assembler judges length and silence but not the CRC, so many frames here end in made-up CRC
 * bytes.
 */
#include "link/CFrameAssembler.h"
#include "link/Frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Feeds bytes and returns every completed frame.
std::vector<Bytes> feed(CFrameAssembler& assembler, const Bytes& bytes)
{
    std::vector<Bytes> frames;
    // push() is true on the byte that completes a frame. The frame is copied at once, before the
    // next push can change the assembler's buffer.
    for (unsigned char b : bytes)
        if (assembler.push(b))
            frames.emplace_back(assembler.frame(), assembler.frame() + assembler.length());
    return frames;
}

}  // namespace

TEST(Frame, CrcIsXmodem)
{
    const char* check = "123456789";
    EXPECT_EQ(0x31C3, Frame::crc16(reinterpret_cast<const unsigned char*>(check), 9));
    EXPECT_EQ(0, Frame::crc16(nullptr, 0));

    // The two zeros at the end are the places that sealCrc() fills. The size passed includes them.
    Bytes read = {0x16, 0x12, 0x13, 0x51, 0xC0, 0x10, 0xFF, 0x01, 0x00, 0, 0};
    Frame::sealCrc(read.data(), static_cast<int>(read.size()));
    EXPECT_EQ(0xB5, read[9]);
    EXPECT_EQ(0xE4, read[10]);
    EXPECT_TRUE(Frame::crcMatches(read.data(), static_cast<int>(read.size())));
    // One flipped bit in the covered part must be enough to break the match.
    read[5] ^= 0x01;
    EXPECT_FALSE(Frame::crcMatches(read.data(), static_cast<int>(read.size())));
}

TEST(Frame, CommandByteAnnouncesParameterCount)
{
    struct Case { unsigned char command; int count; };
    // The high half of the command byte is the count, so 0x51 announces 5 and 0xA1 announces 10.
    // 0xF0 is the exception with 18, while 0xF1 keeps to 15.
    const Case cases[] = {{0x01, 0}, {0x10, 1}, {0x23, 2}, {0x41, 4}, {0x51, 5}, {0x70, 7},
                          {0xA1, 10}, {0xB0, 11}, {0xB1, 11}, {0xF0, 18}, {0xF1, 15}};
    for (const Case& c : cases)
        EXPECT_EQ(c.count, Frame::parameterCount(c.command)) << std::hex << int(c.command);
}

TEST(CFrameAssembler, CompletesFramesAtTheirAnnouncedLength)
{
    struct Case { Bytes bytes; size_t length; };
    // Four bytes of head, 18 parameters for 0xF0 and two of CRC make 24.
    Bytes flash(24, 0x00);
    flash[0] = 0x16;
    flash[3] = 0xF0;
    const Case cases[] = {
        {{0x16, 0x31, 0x92, 0x01, 0xAA, 0xBB}, 6},
        {{0x06, 0x12, 0x13, 0xAA, 0xBB}, 5},
        {{0x15, 0x12, 0x13, 0xAA, 0xBB}, 5},
        {flash, 24},
    };
    for (const Case& c : cases) {
        CFrameAssembler assembler;
        Bytes bytes = c.bytes;
        auto frames = feed(assembler, bytes);
        ASSERT_EQ(1u, frames.size());
        EXPECT_EQ(c.length, frames[0].size());
        EXPECT_EQ(bytes, frames[0]);
        EXPECT_FALSE(assembler.inFrame());
    }
}

TEST(CFrameAssembler, IgnoresNoiseBetweenFramesAndSplitsBackToBackFrames)
{
    CFrameAssembler assembler;
    // The second frame ends in 0x06, which would start a frame elsewhere but is CRC here.
    Bytes bytes = {0x00, 0xFF, 0x41, 0x06, 0x12, 0x13, 0x01, 0x02, 0x33, 0x16, 0x31, 0x92, 0x01, 0x05, 0x06};
    auto frames = feed(assembler, bytes);
    ASSERT_EQ(2u, frames.size());
    EXPECT_EQ((Bytes{0x06, 0x12, 0x13, 0x01, 0x02}), frames[0]);
    EXPECT_EQ((Bytes{0x16, 0x31, 0x92, 0x01, 0x05, 0x06}), frames[1]);
}

TEST(CFrameAssembler, FreshStartInsideTheHeadOfARepeatRestartsTheFrame)
{
    // 0x16 as second, third or fourth byte of a 0x02 frame starts over; as the
    // fifth byte it is data.
    for (int position = 1; position <= 3; ++position) {
        CFrameAssembler assembler;
        Bytes head = {0x02, 0x31, 0x92};
        // Cutting the head to 1, 2 or 3 bytes makes 0x16 arrive as the second, third or fourth
        // byte.
        head.resize(position);
        Bytes fresh = {0x16, 0x31, 0x92, 0x01, 0x11, 0x22};
        Bytes bytes = head;
        bytes.insert(bytes.end(), fresh.begin(), fresh.end());
        auto frames = feed(assembler, bytes);
        ASSERT_EQ(1u, frames.size()) << position;
        EXPECT_EQ(fresh, frames[0]) << position;
    }
    CFrameAssembler assembler;
    auto frames = feed(assembler, {0x02, 0x31, 0x92, 0x10, 0x16, 0x11, 0x22});
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ((Bytes{0x02, 0x31, 0x92, 0x10, 0x16, 0x11, 0x22}), frames[0]);
}

TEST(CFrameAssembler, DropsAPartialFrameAfter150MsOfSilence)
{
    CFrameAssembler assembler;
    feed(assembler, {0x16, 0x31, 0x92});
    EXPECT_FALSE(assembler.silence(150));
    EXPECT_TRUE(assembler.inFrame());
    // A byte resets the silence: gaps of up to 150 ms still assemble.
    feed(assembler, {0x01});
    EXPECT_FALSE(assembler.silence(150));
    EXPECT_EQ(1u, feed(assembler, {0x11, 0x22}).size());

    feed(assembler, {0x16, 0x31, 0x92});
    // Silences add up: 140 is within the limit, 140 + 20 = 160 is past it.
    EXPECT_FALSE(assembler.silence(140));
    EXPECT_TRUE(assembler.silence(20));
    EXPECT_FALSE(assembler.inFrame());
    // With the head dropped, the late rest holds no start byte and is ignored as noise.
    EXPECT_TRUE(feed(assembler, {0x01, 0x11, 0x22}).empty());
}
