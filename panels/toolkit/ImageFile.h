#pragma once
// A picture the installer names by its path (a map image, the program's
// icon), read only when the path names a regular file: the toolkit's own
// loader would wait in open() on a FIFO until something wrote to it. A file
// larger than MaxWholeFileBytes (platform/RegularFile.h) is no picture of
// ours and is not read; nor is a picture decoded whose headers declare more
// pixels than PictureSize::MaxPixels, or do not say how many (a small file
// may declare a picture that fills gigabytes). A GIF is decoded by our own
// strict decoder (GifImage), to its first image only: it is the one shown.

#include <wx/bitmap.h>
#include <wx/image.h>

#include <string>

class ImageFile {
public:
    // The picture, or an image that is not Ok when the file does not open,
    // is no regular file, is too large, declares too many pixels or holds no
    // picture of that type. Only PNG, GIF and ICO files are read.
    // Silent: such a file shows as no picture.
    static wxImage read(const std::string& path, wxBitmapType type);
};
