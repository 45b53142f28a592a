#pragma once
// Small picture files that declare a pixel size of the test's choosing and
// decode as such: a GIF whose image is all of its first colour (its codes
// name ever longer runs, so a few kilobytes fill megapixels), a grey PNG of
// all-zero rows, and an icon file holding one such PNG or a bitmap header
// alone. Beside them the LZW codes of any GIF image, as an encoder writes
// them, to build GIFs of known pixels.

#include <zlib.h>

#include <cstdint>
#include <map>
#include <utility>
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

// Codes packed least significant bit first, as GIF data sub-blocks of at
// most 255 bytes with the zero that ends them.
class GifCodeWriter {
public:
    void put(int code, int width)
    {
        bits |= static_cast<uint32_t>(code) << count;
        count += width;
        while (count >= 8) {
            packed += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }

    std::string blocks()
    {
        if (count > 0)
            packed += static_cast<char>(bits & 0xFF);
        count = 0;
        std::string out;
        for (size_t at = 0; at < packed.size(); at += 255) {
            const std::string block = packed.substr(at, 255);
            out += static_cast<char>(block.size());
            out += block;
        }
        return out + '\0';
    }

private:
    std::string packed;
    uint32_t bits = 0;
    int count = 0;
};

// The code size byte and data sub-blocks of an image of these colour
// indices, as an LZW encoder writes them: a clear code first, the table
// grown to 12 bits and cleared when full (or, as some encoders do, kept
// full and used as it stands), the end code last unless left out.
inline std::string lzwData(const std::vector<uint8_t>& pixels, int codeSize, bool clearWhenFull = true,
                           bool endCode = true)
{
    const int clear = 1 << codeSize;
    GifCodeWriter writer;
    int width = codeSize + 1;
    int next = clear + 2;
    std::map<std::pair<int, uint8_t>, int> table;
    writer.put(clear, width);
    // After each code the decoder adds one string to its table; its width
    // grows when the next code it may read no longer fits.
    const auto added = [&] {
        if (next < 4096)
            ++next;
        if (next > (1 << width) && width < 12)
            ++width;
    };
    int current = -1;
    for (const uint8_t pixel : pixels) {
        if (current < 0) {
            current = pixel;
            continue;
        }
        const auto found = table.find({current, pixel});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        writer.put(current, width);
        if (next < 4096)
            table[{current, pixel}] = next;
        added();
        if (next == 4096 && clearWhenFull) {
            writer.put(clear, width);
            table.clear();
            width = codeSize + 1;
            next = clear + 2;
        }
        current = pixel;
    }
    if (current >= 0) {
        writer.put(current, width);
        added();
    }
    if (endCode)
        writer.put(clear + 1, width);
    return static_cast<char>(codeSize) + writer.blocks();
}

// The codes of an image of that many pixels of colour 0, code size 2: each
// code after a clear names the string its decoder is about to add (the
// last string and its first pixel), so the runs grow by one pixel a code;
// the last code names the shorter run left.
inline std::string uniformData(uint64_t pixels)
{
    constexpr int Clear = 4;
    constexpr int End = 5;
    GifCodeWriter writer;
    int width = 3;
    int next = End + 1;
    uint64_t run = 0; // the length of the string the next code adds
    writer.put(Clear, width);
    uint64_t done = 0;
    while (done < pixels) {
        if (next >= 4094) {
            writer.put(Clear, width);
            width = 3;
            next = End + 1;
            run = 0;
        }
        const uint64_t left = pixels - done;
        if (run == 0) {
            writer.put(0, width);
            run = 1;
            done += 1;
            continue;
        }
        // Code End + 1 + k is the run of k + 2 pixels; the code about to be
        // added is the run of one more than the last.
        const uint64_t length = left < run + 1 ? left : run + 1;
        writer.put(length == 1 ? 0 : End + 1 + static_cast<int>(length - 2), width);
        ++next;
        if (next > (1 << width) - 1 && width < 12)
            ++width;
        run = length;
        done += length;
    }
    writer.put(End, width);
    return "\x02" + writer.blocks();
}

// The image descriptor of a frame at the screen's corner, with no colour
// table of its own.
inline std::string gifDescriptor(uint16_t width, uint16_t height)
{
    std::string out = "\x2C";
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, width);
    putLe16(out, height);
    out += '\0';
    return out;
}

// A frame that declares its size and ends its codes at once: what counts
// only its headers reads it as any other; a decoder refuses it.
inline std::string gifFrame(uint16_t width, uint16_t height)
{
    return gifDescriptor(width, height) + std::string("\x02\x01\x2C\x00", 4); // clear, end: 3 bits each
}

// A frame whose codes fill it with colour 0.
inline std::string gifFilledFrame(uint16_t width, uint16_t height)
{
    return gifDescriptor(width, height) + uniformData(uint64_t{width} * height);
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
    return gif(width, height, gifFilledFrame(width, height));
}

// A GIF file of any parts: its logical screen, its colour table (three
// bytes a colour, a power of two of them; none when empty) and its blocks.
inline std::string gifFile(uint16_t screenWidth, uint16_t screenHeight, const std::string& colours,
                           const std::string& blocks, const char* version = "GIF89a")
{
    std::string out = version;
    putLe16(out, screenWidth);
    putLe16(out, screenHeight);
    unsigned char flags = 0;
    if (!colours.empty()) {
        int bits = 0;
        while ((size_t{6} << bits) < colours.size())
            ++bits;
        flags = static_cast<unsigned char>(0x80 | bits);
    }
    out += static_cast<char>(flags);
    out += std::string("\x00\x00", 2);
    return out + colours + blocks + '\x3B';
}

// An image block: its descriptor, its own colour table when one is given,
// and its code size byte with its data (lzwData, uniformData).
inline std::string gifImage(uint16_t left, uint16_t top, uint16_t width, uint16_t height, const std::string& data,
                            bool interlaced = false, const std::string& colours = "")
{
    std::string out = "\x2C";
    putLe16(out, left);
    putLe16(out, top);
    putLe16(out, width);
    putLe16(out, height);
    unsigned char flags = interlaced ? 0x40 : 0;
    if (!colours.empty()) {
        int bits = 0;
        while ((size_t{6} << bits) < colours.size())
            ++bits;
        flags = static_cast<unsigned char>(flags | 0x80 | bits);
    }
    out += static_cast<char>(flags);
    return out + colours + data;
}

// A graphic control block naming the colour index transparent for the
// image after it.
inline std::string gifControl(uint8_t transparent)
{
    return std::string("\x21\xF9\x04\x01\x00\x00", 6) + static_cast<char>(transparent) + '\0';
}

// A comment block of one sub-block.
inline std::string gifComment(const std::string& text)
{
    return std::string("\x21\xFE", 2) + static_cast<char>(text.size()) + text + '\0';
}

// The colour indices of a w x h picture that cycle through n colours in a
// pattern no run of one colour gives: every code of the table gets used.
inline std::vector<uint8_t> gifPattern(int width, int height, int colours)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<uint8_t>((x * 7 + y * 13 + (x * y) % 5) % colours));
    }
    return pixels;
}

// A colour table of n colours, each its own.
inline std::string gifPalette(int colours)
{
    std::string out;
    for (int i = 0; i < colours; ++i) {
        out += static_cast<char>(i);
        out += static_cast<char>(255 - i);
        out += static_cast<char>(i * 3);
    }
    return out;
}

// The rows of a picture in the order an interlaced file holds them: every
// 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
inline std::vector<uint8_t> interlacedOrder(const std::vector<uint8_t>& pixels, int width, int height)
{
    std::vector<uint8_t> out;
    const int start[] = {0, 4, 2, 1};
    const int step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = start[pass]; y < height; y += step[pass])
            out.insert(out.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
    }
    return out;
}

// A GIF of 2000 x 2000 pixels in 2,100 bytes whose codes (code size 2) end
// after a quarter of its pixels, its data blocks going on up to its
// trailer: the toolkit's decoder handed it showed memory it never filled,
// and ended the program once that memory held other data.
inline std::string shortCodesGif()
{
    const std::string colours("\x00\x00\x00\xFF\xFF\xFF\xC0\x20\x20\x20\x20\xC0", 12);
    std::string image = gifImage(0, 0, 2000, 2000, uniformData(1'000'000));
    const size_t bare = gifFile(2000, 2000, colours, image).size();
    // More data blocks after the end code, before the zero that ends them.
    std::string more;
    for (size_t left = 2100 - bare; left > 0;) {
        size_t length = left - 1 < 255 ? left - 1 : 255;
        if (left - 1 - length == 1)
            --length; // no block of no bytes: that would end them
        more += static_cast<char>(length) + std::string(length, '\0');
        left -= 1 + length;
    }
    image.insert(image.size() - 1, more);
    return gifFile(2000, 2000, colours, image);
}

// Codes written by hand, code size 2 (clear 4, end 5), each as wide as a
// decoder reads it there.
inline std::string gifCodes(const std::vector<int>& list)
{
    GifCodeWriter writer;
    int width = 3;
    int next = 6;
    bool first = true;
    for (const int code : list) {
        writer.put(code, width);
        if (code == 4) {
            width = 3;
            next = 6;
            first = true;
        } else if (code != 5) {
            if (!first && next < 4096 && ++next == 1 << width && width < 12)
                ++width;
            first = false;
        }
    }
    return "\x02" + writer.blocks();
}

// The GIFs no program shows, each damaged one way: the file as found first.
struct DamagedGif {
    const char* what;
    std::string file;
};

inline std::vector<DamagedGif> damagedGifs()
{
    const std::string four("\x00\x00\x00\xFF\xFF\xFF\xC0\x20\x20\x20\x20\xC0", 12);
    const std::vector<uint8_t> small = gifPattern(8, 4, 4);
    const std::string data = lzwData(small, 2);
    const auto withCodeSize = [&](char size) {
        std::string changed = data;
        changed[0] = size;
        return gifFile(8, 4, four, gifImage(0, 0, 8, 4, changed));
    };
    const std::string sound = gifFile(8, 4, four, gifImage(0, 0, 8, 4, data));
    const std::string early = gifCodes({4, 0, 1, 5});
    return {
        {"codes that end before the last pixel (2000 x 2000 as found)", shortCodesGif()},
        {"codes that end before the last pixel", gifFile(8, 4, four, gifImage(0, 0, 8, 4, early))},
        {"codes that end before the last pixel, a whole image after",
         gifFile(8, 4, four, gifImage(0, 0, 8, 4, early) + gifImage(0, 0, 8, 4, data))},
        {"a code size of 0", withCodeSize(0)},
        {"a code size of 1", withCodeSize(1)},
        {"a code size of 9", withCodeSize(9)},
        {"a code size of 12", withCodeSize(12)},
        {"a code not yet defined", gifFile(4, 1, four, gifImage(0, 0, 4, 1, gifCodes({4, 0, 7, 5})))},
        {"a string code first after a clear", gifFile(4, 1, four, gifImage(0, 0, 4, 1, gifCodes({4, 6, 0, 5})))},
        {"a pixel past the colour table",
         gifFile(4, 1, four.substr(0, 6), gifImage(0, 0, 4, 1, gifCodes({4, 0, 1, 2, 0, 5})))},
        {"no colour table at all", gifFile(4, 1, "", gifImage(0, 0, 4, 1, gifCodes({4, 0, 1, 0, 1, 5})))},
        {"cut in its codes", sound.substr(0, sound.size() - 4)},
        {"cut in its descriptor", sound.substr(0, 13 + 12 + 6)},
        {"an image of no width", gifFile(8, 4, four, gifImage(0, 0, 0, 4, data))},
        {"an image of no height", gifFile(8, 4, four, gifImage(0, 0, 8, 0, data))},
        {"a logical screen of nothing", gifFile(0, 0, four, gifImage(0, 0, 8, 4, data))},
        {"no image", gifFile(8, 4, four, gifComment("nothing here"))},
        {"not a GIF", "GIX" + sound.substr(3)},
    };
}

// The first image of every GIF of shownGifs(): 40 x 30 pixels of the four
// colours of shownGifColours().
inline std::vector<uint8_t> shownGifPixels()
{
    return gifPattern(40, 30, 4);
}

inline std::string shownGifColours()
{
    return std::string("\x00\x00\x00\xFF\xFF\xFF\xC0\x20\x20\x20\x20\xC0", 12);
}

// GIFs whose first image is whole, each odd one way, as found in the field:
// the toolkit's decoder and other programs show that image, and so must a
// reader of ours. Their transparent colour, or -1.
struct ShownGif {
    const char* what;
    std::string file;
    int transparent;
};

inline std::vector<ShownGif> shownGifs()
{
    const std::string four = shownGifColours();
    const std::vector<uint8_t> pixels = shownGifPixels();
    const std::string data = lzwData(pixels, 2);
    const std::string image = gifImage(0, 0, 40, 30, data);
    // Codes for a row more than the image holds; the last string of the
    // image runs past its last pixel.
    std::vector<uint8_t> longer = pixels;
    longer.insert(longer.end(), pixels.begin() + 3, pixels.begin() + 43);
    const std::string sound = gifFile(40, 30, four, image);
    const std::string unended = gifFile(40, 30, four, image.substr(0, image.size() - 1));
    std::string codeSize1 = gifImage(0, 0, 40, 30, data);
    codeSize1[10] = '\x01';
    const std::string later = gifImage(20, 20, 40, 30, data);
    const std::string withLater = gifFile(40, 30, four, image + later);
    return {
        {"an older version's image larger than its screen", gifFile(20, 10, four, image, "GIF87a"), -1},
        {"an image larger than its screen", gifFile(20, 10, four, image), -1},
        {"an image placed past its screen", gifFile(40, 30, four, gifImage(7, 3, 40, 30, data)), -1},
        {"codes past the last pixel, before the end code",
         gifFile(40, 30, four, gifImage(0, 0, 40, 30, lzwData(longer, 2))), -1},
        {"codes past the last pixel with no end code",
         gifFile(40, 30, four, gifImage(0, 0, 40, 30, lzwData(longer, 2, true, false))), -1},
        {"a later image outside the screen", gifFile(40, 30, four, image + later), -1},
        {"a later image cut off", withLater.substr(0, withLater.size() - 1 - later.size() / 2), -1},
        {"a later image of code size 1", gifFile(40, 30, four, image + codeSize1), -1},
        {"a zero byte between blocks", gifFile(40, 30, four, image + '\0' + image), -1},
        {"a stray byte after the image", gifFile(40, 30, four, image + "\x07"), -1},
        {"a zero byte before the image", gifFile(40, 30, four, std::string(1, '\0') + image), -1},
        {"no trailer", sound.substr(0, sound.size() - 1), -1},
        {"no block terminator", unended.substr(0, unended.size() - 1), -1},
        {"a graphic control block of length 5",
         gifFile(40, 30, four, std::string("\x21\xF9\x05\x01\x00\x00\x02\x09\x00", 9) + image), 2},
        {"a graphic control block of length 3",
         gifFile(40, 30, four, std::string("\x21\xF9\x03\x01\x00\x00\x00", 7) + image), -1},
        {"a graphic control block of length 0 after the image",
         gifFile(40, 30, four, image + std::string("\x21\xF9\x00\x00\x00\x00\x00\x00", 8) + image), -1},
    };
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
