#pragma once
// The blocks of a GIF file followed from its header to its first image (the
// one the program shows), read without decoding anything: the logical
// screen, and where the first image's colours and codes lie. Comments and
// application blocks before it are passed over by their lengths alone,
// copying nothing; nothing after its code size byte is looked at, so later
// frames, comments after it, the trailer or its absence cost nothing and
// count nothing, as in other programs that show a GIF.
//
// A byte between blocks that starts none is passed over, as other readers
// do. A graphic control block is a run of data sub-blocks like any other
// extension: its first sub-block names the transparent colour when it holds
// the four bytes that say it, whatever its length.
//
// A file is refused when it holds no first image to decode: a file that
// ends before one, a logical screen of no pixel, an image that is empty or
// has a code size outside 2 to 8. An image larger than its logical screen,
// or placed past it, is taken: the screen grows to hold it, and the size
// limit counts the screen so grown.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class GifLayout {
public:
    // No transparent colour.
    static constexpr int Opaque = -1;

    // Follows the blocks up to the first image; false, with the reason in
    // the last error, when there is none as above.
    bool read(std::string_view bytes);
    const std::string& getLastError() const { return lastError; }

    uint32_t getScreenWidth() const { return screenWidth; }
    uint32_t getScreenHeight() const { return screenHeight; }
    // The logical screen grown to hold the first image where it is placed:
    // the pixels a decoder of the whole screen would fill.
    uint32_t getCanvasWidth() const { return canvasWidth; }
    uint32_t getCanvasHeight() const { return canvasHeight; }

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
    // Its LZW minimum code size, and where its first data sub-block starts
    // (the file's end when it ends there). Its sub-blocks may run past the
    // file's end: their reader stops there.
    int getCodeSize() const { return codeSize; }
    size_t getDataAt() const { return dataAt; }

private:
    bool refuse(const char* why);

    std::string lastError;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    uint32_t canvasWidth = 0;
    uint32_t canvasHeight = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool interlaced = false;
    size_t coloursAt = 0;
    size_t colourCount = 0;
    int transparent = Opaque;
    int codeSize = 0;
    size_t dataAt = 0;
};
