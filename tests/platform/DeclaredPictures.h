#pragma once
// Small picture files that declare a pixel size of the test's choosing and
// decode as such: a GIF whose one frame ends its codes at once (the decoder
// fills the rest), a grey PNG of all-zero rows, and an icon file holding one
// such PNG or a bitmap header alone. A few kilobytes can declare a picture
// of many megapixels.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace declared {

inline void putLe16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

inline void putLe32(std::string& out, uint32_t value)
{
    putLe16(out, value & 0xFFFF);
    putLe16(out, value >> 16);
}

inline void putBe32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(value >> shift & 0xFF);
}

// The image descriptor and the codes of one frame: a clear code and the end
// code, 3 bits each.
inline std::string gifFrame(uint16_t width, uint16_t height)
{
    std::string out = "\x2C";
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, width);
    putLe16(out, height);
    out += '\0';                          // no colour table of its own
    out += std::string("\x02\x01\x2C\x00", 4);
    return out;
}

// A GIF with a two-colour table whose logical screen and frames are given.
inline std::string gif(uint16_t screenWidth, uint16_t screenHeight, const std::string& frames)
{
    std::string out = "GIF89a";
    putLe16(out, screenWidth);
    putLe16(out, screenHeight);
    out += std::string("\x80\x00\x00", 3);
    out += std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
    out += std::string("\x21\xF9\x04\x00\x00\x00\x00\x00", 8); // an extension before the frames
    out += frames;
    out += '\x3B';
    return out;
}

inline std::string gif(uint16_t width, uint16_t height)
{
    return gif(width, height, gifFrame(width, height));
}

inline std::string pngChunk(const std::string& type, const std::string& data)
{
    std::string out;
    putBe32(out, static_cast<uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    putBe32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                             static_cast<uInt>(body.size()))));
    return out;
}

// The signature and header chunk of an 8-bit grey PNG: all a reader of
// sizes looks at.
inline std::string pngHeader(uint32_t width, uint32_t height)
{
    std::string header;
    putBe32(header, width);
    putBe32(header, height);
    header += std::string("\x08\x00\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
}

// An 8-bit grey PNG of the given size, every pixel black.
inline std::string png(uint32_t width, uint32_t height)
{
    const std::string rows(static_cast<size_t>(width + 1) * height, '\0');
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
              static_cast<uLong>(rows.size()), 9);
    packed.resize(size);
    return pngHeader(width, height) + pngChunk("IDAT", packed) + pngChunk("IEND", "");
}

// An icon file listing the pictures given, in that order.
inline std::string ico(const std::vector<std::string>& pictures)
{
    std::string out;
    putLe16(out, 0);
    putLe16(out, 1);
    putLe16(out, static_cast<uint32_t>(pictures.size()));
    uint32_t at = static_cast<uint32_t>(6 + 16 * pictures.size());
    for (const std::string& picture : pictures) {
        out += std::string("\x00\x00\x00\x00\x01\x00\x20\x00", 8); // 256 x 256, 32 bits
        putLe32(out, static_cast<uint32_t>(picture.size()));
        putLe32(out, at);
        at += static_cast<uint32_t>(picture.size());
    }
    for (const std::string& picture : pictures)
        out += picture;
    return out;
}

// The header of a device-independent bitmap as an icon holds it: the
// height counts the mask's rows too.
inline std::string dibHeader(int32_t width, int32_t height)
{
    std::string out;
    putLe32(out, 40);
    putLe32(out, static_cast<uint32_t>(width));
    putLe32(out, static_cast<uint32_t>(height));
    putLe16(out, 1);
    putLe16(out, 32);
    out += std::string(24, '\0');
    return out;
}

} // namespace declared
