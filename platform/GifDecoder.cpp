#include "platform/GifDecoder.h"

#include "platform/PictureSize.h"

#include <algorithm>
#include <array>

namespace {

constexpr int MaxCodes = 4096; // codes are at most 12 bits wide
constexpr int MaxCodeWidth = 12;

// The codes of an image, least significant bit first, read across its data
// sub-blocks up to the zero length that ends them or the file's end,
// whichever comes first.
class CodeReader {
public:
    CodeReader(std::string_view bytes, size_t at) : bytes(bytes), next(at) {}

    // False when the sub-blocks hold fewer bits than a code.
    bool read(int width, int& code)
    {
        while (count < width) {
            if (ended || next >= bytes.size()) {
                ended = true;
                return false;
            }
            if (left == 0) {
                left = static_cast<unsigned char>(bytes[next++]);
                if (left == 0) {
                    ended = true;
                    return false;
                }
                continue;
            }
            bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[next++])) << count;
            count += 8;
            --left;
        }
        code = static_cast<int>(bits & ((1u << width) - 1));
        bits >>= width;
        count -= width;
        return true;
    }

private:
    std::string_view bytes;
    size_t next;
    size_t left = 0;
    uint32_t bits = 0;
    int count = 0;
    bool ended = false;
};

// Where each row of the codes goes: in order, or the four passes of an
// interlaced image (every 8th row from 0, every 8th from 4, every 4th from
// 2, every 2nd from 1).
std::vector<uint32_t> rowOrder(uint32_t height, bool interlaced)
{
    std::vector<uint32_t> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (uint32_t y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    constexpr uint32_t Start[] = {0, 4, 2, 1};
    constexpr uint32_t Step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (uint32_t y = Start[pass]; y < height; y += Step[pass])
            rows.push_back(y);
    }
    return rows;
}

} // namespace

bool GifDecoder::refuse(const std::string& why)
{
    lastError = why;
    indices.clear();
    indices.shrink_to_fit();
    colours.clear();
    width = 0;
    height = 0;
    transparent = GifLayout::Opaque;
    return false;
}

bool GifDecoder::decode(std::string_view bytes)
{
    lastError.clear();
    GifLayout layout;
    if (!layout.read(bytes))
        return refuse(layout.getLastError());
    // The screen, grown to hold the image, is what other programs fill; a
    // file may not make us fill more than any plan holds.
    if (uint64_t{layout.getCanvasWidth()} * layout.getCanvasHeight() > PictureSize::MaxPixels)
        return refuse("The picture is larger than any map or icon");
    if (layout.getColourCount() == 0)
        return refuse("The image has no colour table");
    width = layout.getWidth();
    height = layout.getHeight();
    colours.assign(bytes.substr(layout.getColoursAt(), 3 * layout.getColourCount()));
    transparent = layout.getTransparent() < static_cast<int>(layout.getColourCount()) ? layout.getTransparent()
                                                                                       : GifLayout::Opaque;
    return decodeCodes(bytes, layout);
}

bool GifDecoder::decodeCodes(std::string_view bytes, const GifLayout& layout)
{
    const int codeSize = layout.getCodeSize();
    const int clearCode = 1 << codeSize;
    const int endCode = clearCode + 1;
    const size_t colourCount = layout.getColourCount();
    // Each string of the table is its last pixel after the string of its
    // prefix code; its first pixel is kept to add the next string at once.
    std::array<uint16_t, MaxCodes> prefix{};
    std::array<uint8_t, MaxCodes> last{};
    std::array<uint8_t, MaxCodes> first{};
    std::array<uint16_t, MaxCodes> length{};
    for (int code = 0; code < clearCode; ++code) {
        last[code] = static_cast<uint8_t>(code);
        first[code] = static_cast<uint8_t>(code);
        length[code] = 1;
    }
    std::array<uint8_t, MaxCodes> string{};

    indices.assign(size_t{width} * height, 0);
    const std::vector<uint32_t> rows = rowOrder(height, layout.isInterlaced());
    const uint64_t total = uint64_t{width} * height;
    uint64_t done = 0;
    uint32_t x = 0;
    size_t row = 0;
    uint8_t* line = indices.data() + size_t{rows[0]} * width;

    CodeReader reader(bytes, layout.getDataAt());
    int codeWidth = codeSize + 1;
    int next = endCode + 1;
    int previous = -1; // none since the last clear
    int code = 0;
    // Nothing after the last pixel is read: other programs show an image
    // whose codes go on past it, or leave out the end code.
    while (done < total && reader.read(codeWidth, code)) {
        if (code == clearCode) {
            codeWidth = codeSize + 1;
            next = endCode + 1;
            previous = -1;
            continue;
        }
        if (code == endCode)
            break;
        if (previous < 0 && code >= clearCode)
            return refuse("A code names a string not yet defined");
        if (code > next || (code == next && (previous < 0 || next == MaxCodes)))
            return refuse("A code names a string not yet defined");
        if (previous >= 0 && next < MaxCodes) {
            // The new string: the previous one and the first pixel of this
            // one, which for the string being defined is its own first.
            prefix[next] = static_cast<uint16_t>(previous);
            first[next] = first[previous];
            last[next] = code == next ? first[previous] : first[code];
            length[next] = static_cast<uint16_t>(length[previous] + 1);
            ++next;
            if (next == (1 << codeWidth) && codeWidth < MaxCodeWidth)
                ++codeWidth;
        }
        previous = code;
        const int size = length[code];
        int at = code;
        for (int i = size - 1; i >= 0; --i) {
            string[i] = last[at];
            at = prefix[at];
        }
        // A string that runs past the last pixel is cut there.
        const int shown = static_cast<int>(std::min<uint64_t>(size, total - done));
        for (int i = 0; i < shown; ++i) {
            if (string[i] >= colourCount)
                return refuse("A pixel lies past the colour table");
            line[x] = string[i];
            if (++x == width) {
                x = 0;
                if (++row < rows.size())
                    line = indices.data() + size_t{rows[row]} * width;
            }
        }
        done += shown;
    }
    if (done < total)
        return refuse("The codes end before the image's last pixel");
    return true;
}
