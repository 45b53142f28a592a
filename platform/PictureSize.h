#pragma once
// How many pixels a picture file says it holds, read from its headers alone,
// before anything is decoded. A picture's size is not bounded by its file:
// a GIF of a few hundred kilobytes may declare 20000 x 20000 pixels, and
// the toolkit's decoder then fills gigabytes and holds the window for many
// seconds. The program decodes a picture only when its headers declare at
// most MaxPixels: far above any site plan or icon.
//
// Only the kinds the program loads: PNG (icons), GIF (map images, the
// branded window icon) and ICO (the window icon; each picture in it a PNG
// or a device-independent bitmap).

#include <cstdint>
#include <string_view>

class PictureSize {
public:
    enum class Kind { Png, Gif, Ico };

    // A 400 dpi scan of a large site plan holds under 20 million pixels.
    static constexpr uint64_t MaxPixels = 40'000'000;

    // The pixels a decoder of that kind would fill: for a GIF its logical
    // screen grown to hold its first image, the only one decoded (later
    // images and comments are not read, cost nothing and count nothing);
    // for an icon file every picture it lists. 0 when the headers do not say
    // it (not of that kind, cut short, a picture placed outside the file)
    // and for a GIF with no first image to decode (GifLayout).
    static uint64_t declared(std::string_view bytes, Kind kind);

    // Whether the picture may be decoded: its headers say its size, and
    // that size is within MaxPixels.
    static bool affordable(std::string_view bytes, Kind kind);

private:
    static uint64_t png(std::string_view bytes);
    static uint64_t gif(std::string_view bytes);
    static uint64_t ico(std::string_view bytes);
};
