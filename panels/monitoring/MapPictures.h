#pragma once
// The map images one graphic maps page has decoded, by map: a map is
// decoded once per visit of the page, however often its views show it (in
// the mosaic, then large, then in the mosaic again), for a plan of 6300 x
// 6300 pixels takes seconds to decode. A file chosen anew is decoded afresh.

#include <wx/bitmap.h>

#include <array>
#include <memory>
#include <string>

class MapPictures {
public:
    static constexpr int MapCount = 4;

    // The image of map `index` in `path`, decoded only when that map was
    // not yet decoded from that path. Not ok when the file shows no picture.
    std::shared_ptr<const wxBitmap> get(int index, const std::string& path);
    // The file decoded afresh as the image of map `index`.
    std::shared_ptr<const wxBitmap> reload(int index, const std::string& path);

private:
    struct Decoded {
        std::string path;
        std::shared_ptr<const wxBitmap> bitmap;
    };
    std::array<Decoded, MapCount> maps;
};
