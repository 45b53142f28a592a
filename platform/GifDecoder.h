#pragma once
// The first image of a GIF file decoded to colour indices, made for files
// nobody vouches for (a map image, the branded window icon). The file's
// blocks are followed first (GifLayout): a file whose blocks do not lead to
// its trailer is refused unread. The image is decoded only when the logical
// screen that holds it is within PictureSize::MaxPixels. Then its codes must
// say exactly its pixels, no more and no fewer:
//
// - every code names a string already defined (or the one about to be);
// - every pixel is an index into the colour table in use: a file with no
//   table, or a pixel past its table, is refused rather than shown in
//   colours of our choosing;
// - the codes fill the image; codes that end before its last pixel (the
//   rest would be bytes nobody wrote) or go on past it are refused. The end
//   code may be left out after the last pixel, as some encoders do.
//
// Refused means no picture at all, never a part of one. Only the first
// image is decoded (the one shown); later images are walked over unread.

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
