/*
 * Expands the decoder's palette indices into RGB pixels, after adjusting the palette so that no
 * pixel needs its own test for transparency.
 */
#include "panels/toolkit/GifImage.h"

#include "platform/GifDecoder.h"

wxImage GifImage::decode(std::string_view bytes)
{
    GifDecoder decoder;
    if (!decoder.decode(bytes))
        return wxImage();
    const int transparent = decoder.getTransparent();
    std::string colours = decoder.getColours();
    if (transparent != GifLayout::Opaque) {
        // Visible magentas are moved away before the transparent entry is written, since this loop
        // would change that entry too.
        for (size_t at = 0; at + 2 < colours.size(); at += 3) {
            if (colours.compare(at, 3, "\xFF\x00\xFF", 3) == 0)
                colours[at + 2] = '\xFE';
        }
        colours.replace(3 * static_cast<size_t>(transparent), 3, "\xFF\x00\xFF", 3);
    }
    wxImage image(static_cast<int>(decoder.getWidth()), static_cast<int>(decoder.getHeight()), false);
    if (!image.IsOk())
        return image;
    unsigned char* rgb = image.GetData();
    // Three bytes are written per index, so the image buffer relies on there being width times
    // height indices.
    for (const uint8_t index : decoder.getIndices()) {
        const char* colour = colours.data() + 3 * size_t{index};
        *rgb++ = static_cast<unsigned char>(colour[0]);
        *rgb++ = static_cast<unsigned char>(colour[1]);
        *rgb++ = static_cast<unsigned char>(colour[2]);
    }
    if (transparent != GifLayout::Opaque)
        image.SetMaskColour(255, 0, 255);
    return image;
}
