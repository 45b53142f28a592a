// The picture readers on arbitrary bytes: the count of what a PNG, GIF or
// icon file declares, and our GIF decoder. They must never crash or read
// outside the bytes, and a GIF the decoder takes is whole and sound: as
// many indices as pixels, each within its colour table, its screen (grown
// to hold its first image) within the size limit, and its size the one the
// walk of its blocks gives.

#include "platform/GifDecoder.h"
#include "platform/GifLayout.h"
#include "platform/PictureSize.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so reading past it is caught.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const PictureSize::Kind kind : {PictureSize::Kind::Png, PictureSize::Kind::Gif, PictureSize::Kind::Ico})
        PictureSize::affordable(bytes, kind);

    GifDecoder decoder;
    if (!decoder.decode(bytes)) {
        if (decoder.getLastError().empty() || !decoder.getIndices().empty())
            std::abort();
        return 0;
    }
    GifLayout layout;
    if (!layout.read(bytes) || !PictureSize::affordable(bytes, PictureSize::Kind::Gif))
        std::abort();
    const size_t colours = decoder.getColours().size() / 3;
    if (decoder.getIndices().size() != size_t{decoder.getWidth()} * decoder.getHeight() || colours == 0 ||
        decoder.getWidth() != layout.getWidth() || decoder.getHeight() != layout.getHeight())
        std::abort();
    for (const uint8_t index : decoder.getIndices()) {
        if (index >= colours)
            std::abort();
    }
    if (decoder.getTransparent() != GifLayout::Opaque && static_cast<size_t>(decoder.getTransparent()) >= colours)
        std::abort();
    return 0;
}
