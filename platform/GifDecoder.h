#pragma once
// The first image of a GIF file decoded to colour indices, made for files
// nobody vouches for (a map image, the branded window icon). The file's
// blocks are followed up to that image (GifLayout), and it is decoded only
// when the logical screen, grown to hold it, is within
// PictureSize::MaxPixels. A GIF other programs show is shown: whatever
// follows the image's last pixel (more codes, a string cut there, later
// frames, stray bytes, a missing trailer or block terminator) is not read.
// What no program shows is refused:
//
// - a code that names a string not yet defined (nor the one about to be);
// - a pixel that is no index into the colour table in use: a file with no
//   table, or a pixel past its table, is refused rather than shown in
//   colours of our choosing;
// - codes that end before the image's last pixel: the rest would be bytes
//   nobody wrote.
//
// Refused means no picture at all, never a part of one.

#include "platform/GifLayout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GifDecoder {
public:
    bool decode(std::string_view bytes);
    const std::string& getLastError() const { return lastError; }

    uint32_t getWidth() const { return width; }
    uint32_t getHeight() const { return height; }
    // Row by row from the top, one colour index a pixel.
    const std::vector<uint8_t>& getIndices() const { return indices; }
    // Three bytes (red, green, blue) per colour of the table in use.
    const std::string& getColours() const { return colours; }
    // The transparent colour index, or GifLayout::Opaque.
    int getTransparent() const { return transparent; }

private:
    bool refuse(const std::string& why);
    bool decodeCodes(std::string_view bytes, const GifLayout& layout);

    std::string lastError;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> indices;
    std::string colours;
    int transparent = GifLayout::Opaque;
};
