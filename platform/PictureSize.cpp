#include "platform/PictureSize.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::string_view PngSignature("\x89PNG\r\n\x1a\n", 8);

uint32_t le16(std::string_view bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

uint32_t le32(std::string_view bytes, size_t at)
{
    return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

uint32_t be32(std::string_view bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The colour table a GIF flag byte announces, in bytes.
size_t colourTableBytes(unsigned char flags)
{
    return (flags & 0x80) != 0 ? size_t{3} << ((flags & 0x07) + 1) : 0;
}

constexpr size_t Refused = SIZE_MAX;

// Past a run of GIF data sub-blocks (each a length byte and that many
// bytes, a zero length ending them); Refused when the file ends first.
size_t skipSubBlocks(std::string_view bytes, size_t at)
{
    while (at < bytes.size()) {
        const size_t length = static_cast<unsigned char>(bytes[at]);
        at += 1 + length;
        if (length == 0)
            return at;
    }
    return Refused;
}

// Saturating: a file listing many huge frames must not wrap round to a
// small total.
uint64_t add(uint64_t total, uint64_t pixels)
{
    return total > UINT64_MAX - pixels ? UINT64_MAX : total + pixels;
}

} // namespace

uint64_t PictureSize::declared(std::string_view bytes, Kind kind)
{
    switch (kind) {
    case Kind::Png: return png(bytes);
    case Kind::Gif: return gif(bytes);
    case Kind::Ico: return ico(bytes);
    }
    return 0;
}

bool PictureSize::affordable(std::string_view bytes, Kind kind)
{
    const uint64_t pixels = declared(bytes, kind);
    return pixels > 0 && pixels <= MaxPixels;
}

uint64_t PictureSize::png(std::string_view bytes)
{
    // The signature, then the header chunk, which must come first: its
    // length, "IHDR", width and height.
    if (bytes.size() < 24 || bytes.substr(0, 8) != PngSignature || bytes.substr(12, 4) != "IHDR")
        return 0;
    return uint64_t{be32(bytes, 16)} * be32(bytes, 20);
}

uint64_t PictureSize::gif(std::string_view bytes)
{
    if (bytes.size() < 13 || bytes.substr(0, 3) != "GIF")
        return 0;
    // From version 89a on the decoder reads every frame, and refuses a file
    // whose screen is empty or one of whose frames is wider or taller than
    // it; an older file it reads to its first frame.
    const bool animated = bytes.substr(3, 3) >= "89a";
    const uint32_t screenWidth = le16(bytes, 6);
    const uint32_t screenHeight = le16(bytes, 8);
    if (animated && (screenWidth == 0 || screenHeight == 0))
        return 0;
    uint64_t frames = 0;
    size_t at = 13 + colourTableBytes(static_cast<unsigned char>(bytes[10]));
    // Every block in turn, to the trailer. The decoder passes over bytes
    // it does not know between blocks and reads a graphic control block as
    // six bytes whatever its length byte says: what follows such a byte is
    // read by the decoder but by no strict reader, so a file that holds one
    // (or ends before its trailer) is no picture of ours.
    while (at != Refused && at < bytes.size() && bytes[at] != '\x3B') {
        const unsigned char block = static_cast<unsigned char>(bytes[at]);
        if (block == 0x21 && at + 1 < bytes.size() && static_cast<unsigned char>(bytes[at + 1]) == 0xF9) {
            // Four bytes, then the zero that ends the block.
            if (at + 8 > bytes.size() || bytes[at + 2] != 4 || bytes[at + 7] != 0)
                return 0;
            at += 8;
        } else if (block == 0x21) {
            at = skipSubBlocks(bytes, at + 2); // past the label
        } else if (block == 0x2C) {
            if (at + 11 > bytes.size())
                return 0;
            const uint32_t width = le16(bytes, at + 5);
            const uint32_t height = le16(bytes, at + 7);
            if (width == 0 || height == 0 || (animated && (width > screenWidth || height > screenHeight)))
                return 0;
            at += 10 + colourTableBytes(static_cast<unsigned char>(bytes[at + 9]));
            // The code size: beyond 8 bits the decoder's tables overflow.
            if (at >= bytes.size())
                return 0;
            const unsigned char codeSize = static_cast<unsigned char>(bytes[at]);
            if (codeSize < 1 || codeSize > 8)
                return 0;
            frames = add(frames, uint64_t{width} * height + FrameBookkeeping);
            at = skipSubBlocks(bytes, at + 1);
        } else {
            return 0;
        }
    }
    if (at == Refused || at >= bytes.size() || frames == 0)
        return 0;
    const uint64_t screen = uint64_t{screenWidth} * screenHeight;
    return frames > screen ? frames : screen;
}

uint64_t PictureSize::ico(std::string_view bytes)
{
    // The directory: reserved 0, type 1 (icon) or 2 (cursor), the count,
    // then 16 bytes per picture with its place in the file at 12.
    if (bytes.size() < 6 || le16(bytes, 0) != 0 || (le16(bytes, 2) != 1 && le16(bytes, 2) != 2))
        return 0;
    const size_t count = le16(bytes, 4);
    if (count == 0 || 6 + 16 * count > bytes.size())
        return 0;
    uint64_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = le32(bytes, 6 + 16 * i + 12);
        if (at >= bytes.size())
            return 0;
        const std::string_view picture = bytes.substr(at);
        uint64_t pixels = 0;
        if (picture.substr(0, 8) == PngSignature) {
            pixels = png(picture);
        } else if (picture.size() >= 12 && le32(picture, 0) == 12) {
            pixels = uint64_t{le16(picture, 4)} * le16(picture, 6);
        } else if (picture.size() >= 12 && le32(picture, 0) >= 16) {
            // Width and height signed; the height counts the mask's rows too.
            const auto width = static_cast<int32_t>(le32(picture, 4));
            const auto height = static_cast<int32_t>(le32(picture, 8));
            pixels = static_cast<uint64_t>(std::llabs(width)) * static_cast<uint64_t>(std::llabs(height));
        }
        if (pixels == 0)
            return 0;
        total = add(total, pixels);
    }
    return total;
}
