#pragma once
// A GIF's first image as the windows draw it, decoded by our own strict
// decoder (platform/GifDecoder): the toolkit's GIF decoder is never handed
// a file, for it reads memory it never filled on codes that end early and
// copies every comment of a file. The transparent colour becomes the mask
// colour magenta (255, 0, 255), and a visible magenta is drawn as
// (255, 0, 254) so that it stays visible, as pictures always came out.

#include <wx/image.h>

#include <string_view>

class GifImage {
public:
    // An image that is not Ok when the decoder refuses the file.
    static wxImage decode(std::string_view bytes);
};
