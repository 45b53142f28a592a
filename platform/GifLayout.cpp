#include "platform/GifLayout.h"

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
    const size_t globalColours = coloursOf(byteAt(bytes, 10));
    size_t at = HeaderBytes + 3 * globalColours;
    int pending = Opaque; // named by a graphic control block for the image after it
    while (true) {
        if (at >= bytes.size())
            return refuse("The file ends before its trailer");
        const unsigned char block = byteAt(bytes, at);
        if (block == Trailer)
            break;
        if (block == ExtensionIntroducer) {
            if (at + 1 >= bytes.size())
                return refuse("The file ends in an extension block");
            if (byteAt(bytes, at + 1) == GraphicControlLabel) {
                // Four bytes, then the zero that ends the block.
                if (at + 8 > bytes.size() || bytes[at + 2] != 4 || bytes[at + 7] != 0)
                    return refuse("A graphic control block is not four bytes long");
                pending = (byteAt(bytes, at + 3) & 0x01) != 0 ? byteAt(bytes, at + 6) : Opaque;
                at += 8;
            } else {
                at = skipSubBlocks(bytes, at + 2);
                if (at == 0)
                    return refuse("The file ends in an extension block");
            }
            continue;
        }
        if (block != ImageSeparator)
            return refuse("A byte between blocks starts no block");
        if (at + DescriptorBytes + 1 > bytes.size())
            return refuse("The file ends in an image descriptor");
        const uint32_t left = le16(bytes, at + 1);
        const uint32_t top = le16(bytes, at + 3);
        const uint32_t imageWidth = le16(bytes, at + 5);
        const uint32_t imageHeight = le16(bytes, at + 7);
        const unsigned char flags = byteAt(bytes, at + 9);
        if (imageWidth == 0 || imageHeight == 0)
            return refuse("An image holds no pixel");
        if (left + imageWidth > screenWidth || top + imageHeight > screenHeight)
            return refuse("An image lies outside the logical screen");
        const size_t localColours = coloursOf(flags);
        const size_t tableAt = at + DescriptorBytes;
        at = tableAt + 3 * localColours;
        if (at >= bytes.size())
            return refuse("The file ends in an image's colour table");
        const int imageCodeSize = byteAt(bytes, at);
        if (imageCodeSize < MinCodeSize || imageCodeSize > MaxCodeSize)
            return refuse("An image's code size is not 2 to 8 bits");
        if (imageCount == 0) {
            width = imageWidth;
            height = imageHeight;
            interlaced = (flags & 0x40) != 0;
            coloursAt = localColours > 0 ? tableAt : HeaderBytes;
            colourCount = localColours > 0 ? localColours : globalColours;
            transparent = pending;
            codeSize = imageCodeSize;
            dataAt = at + 1;
        }
        ++imageCount;
        pending = Opaque;
        at = skipSubBlocks(bytes, at + 1);
        if (at == 0)
            return refuse("The file ends in an image's data");
    }
    if (imageCount == 0)
        return refuse("The file holds no image");
    return true;
}
