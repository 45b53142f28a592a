#include "platform/PictureSize.h"

#include "platform/GifLayout.h"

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
    GifLayout layout;
    if (!layout.read(bytes))
        return 0;
    return uint64_t{layout.getCanvasWidth()} * layout.getCanvasHeight();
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
