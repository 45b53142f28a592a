#include "platform/GifLayout.h"

#include <algorithm>

namespace {

constexpr unsigned char ExtensionIntroducer = 0x21;
constexpr unsigned char GraphicControlLabel = 0xF9;
constexpr unsigned char ImageSeparator = 0x2C;
constexpr unsigned char Trailer = 0x3B;
constexpr size_t HeaderBytes = 13;     // signature, version, logical screen descriptor
constexpr size_t DescriptorBytes = 10; // separator, left, top, width, height, flags
constexpr int MinCodeSize = 2;
constexpr int MaxCodeSize = 8;

unsigned char byteAt(std::string_view bytes, size_t at)
{
    return static_cast<unsigned char>(bytes[at]);
}

uint32_t le16(std::string_view bytes, size_t at)
{
    return byteAt(bytes, at) | byteAt(bytes, at + 1) << 8;
}

// The colours a flag byte announces (its table holds three bytes each).
size_t coloursOf(unsigned char flags)
{
    return (flags & 0x80) != 0 ? size_t{1} << ((flags & 0x07) + 1) : 0;
}

// Past a run of data sub-blocks (each a length byte and that many bytes, a
// zero length ending them); 0 when the file ends first.
size_t skipSubBlocks(std::string_view bytes, size_t at)
{
    while (at < bytes.size()) {
        const size_t length = byteAt(bytes, at);
        at += 1 + length;
        if (length == 0)
            return at;
    }
    return 0;
}

} // namespace

bool GifLayout::refuse(const char* why)
{
    // Nothing of a file refused is told, not even what was read before.
    *this = GifLayout();
    lastError = why;
    return false;
}

bool GifLayout::read(std::string_view bytes)
{
    *this = GifLayout();
    if (bytes.size() < HeaderBytes || bytes.substr(0, 3) != "GIF")
        return refuse("Not a GIF file");
    screenWidth = le16(bytes, 6);
    screenHeight = le16(bytes, 8);
    if (screenWidth == 0 || screenHeight == 0)
        return refuse("The logical screen holds no pixel");
    const size_t globalColours = coloursOf(byteAt(bytes, 10));
    size_t at = HeaderBytes + 3 * globalColours;
    int pending = Opaque; // named by a graphic control block for the image after it
    while (true) {
        if (at >= bytes.size())
            return refuse("The file ends before its first image");
        const unsigned char block = byteAt(bytes, at);
        if (block == Trailer)
            return refuse("The file holds no image");
        if (block == ExtensionIntroducer) {
            if (at + 1 >= bytes.size())
                return refuse("The file ends in an extension block");
            const unsigned char label = byteAt(bytes, at + 1);
            const size_t first = at + 2;
            at = skipSubBlocks(bytes, first);
            if (at == 0)
                return refuse("The file ends in an extension block");
            if (label == GraphicControlLabel) {
                // Flags, delay (two bytes), transparent index; a longer
                // block says more after them, a shorter one says nothing.
                const bool said = byteAt(bytes, first) >= 4;
                pending = said && (byteAt(bytes, first + 1) & 0x01) != 0 ? byteAt(bytes, first + 4) : Opaque;
            }
            continue;
        }
        if (block != ImageSeparator) {
            ++at;
            continue;
        }
        if (at + DescriptorBytes + 1 > bytes.size())
            return refuse("The file ends in an image descriptor");
        const uint32_t left = le16(bytes, at + 1);
        const uint32_t top = le16(bytes, at + 3);
        width = le16(bytes, at + 5);
        height = le16(bytes, at + 7);
        const unsigned char flags = byteAt(bytes, at + 9);
        if (width == 0 || height == 0)
            return refuse("An image holds no pixel");
        canvasWidth = std::max(screenWidth, left + width);
        canvasHeight = std::max(screenHeight, top + height);
        const size_t localColours = coloursOf(flags);
        const size_t tableAt = at + DescriptorBytes;
        at = tableAt + 3 * localColours;
        if (at >= bytes.size())
            return refuse("The file ends in an image's colour table");
        codeSize = byteAt(bytes, at);
        if (codeSize < MinCodeSize || codeSize > MaxCodeSize)
            return refuse("An image's code size is not 2 to 8 bits");
        interlaced = (flags & 0x40) != 0;
        coloursAt = localColours > 0 ? tableAt : HeaderBytes;
        colourCount = localColours > 0 ? localColours : globalColours;
        transparent = pending;
        dataAt = at + 1;
        return true;
    }
}
