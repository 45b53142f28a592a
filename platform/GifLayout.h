#pragma once
// The blocks of a GIF file followed one by one from its header to its
// trailer, read without decoding anything: the logical screen, and of the
// first image (the one the program shows) where its colours and its codes
// lie. The walk passes over comments, application blocks and the data of
// later images by their lengths alone, copying nothing: its time grows with
// the file and its memory stays the same whatever the file holds.
//
// A file is refused as a whole, never read in part, when its blocks do not
// lead from one to the next up to the trailer: a stray byte between blocks,
// a graphic control block of another length than four, a block cut short,
// no image, or an image that is empty, lies outside the logical screen or
// has a code size outside 2 to 8. A reader that went on past such a byte
// would be reading what no sound encoder wrote.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class GifLayout {
public:
    // No transparent colour.
    static constexpr int Opaque = -1;

    // Follows the blocks of the whole file; false, with the reason in the
    // last error, when they do not lead to the trailer as above.
    bool read(std::string_view bytes);
    const std::string& getLastError() const { return lastError; }

    uint32_t getScreenWidth() const { return screenWidth; }
    uint32_t getScreenHeight() const { return screenHeight; }
    size_t getImageCount() const { return imageCount; }

    // The first image.
    uint32_t getWidth() const { return width; }
    uint32_t getHeight() const { return height; }
    bool isInterlaced() const { return interlaced; }
    // Its colour table (its own, else the file's): where in the file and
    // how many colours of three bytes; 0 colours when there is none.
    size_t getColoursAt() const { return coloursAt; }
    size_t getColourCount() const { return colourCount; }
    // The colour index its graphic control block names transparent, or
    // Opaque.
    int getTransparent() const { return transparent; }
    // Its LZW minimum code size, and where its first data sub-block starts.
    int getCodeSize() const { return codeSize; }
    size_t getDataAt() const { return dataAt; }

private:
    bool refuse(const char* why);

    std::string lastError;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    size_t imageCount = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool interlaced = false;
    size_t coloursAt = 0;
    size_t colourCount = 0;
    int transparent = Opaque;
    int codeSize = 0;
    size_t dataAt = 0;
};
