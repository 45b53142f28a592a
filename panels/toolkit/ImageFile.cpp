/*
 * Loads the whole file into memory, then checks those bytes before the toolkit decodes them; a
 * refusal returns the image still empty.
 */
#include "panels/toolkit/ImageFile.h"

#include "panels/toolkit/GifImage.h"
#include "platform/PictureSize.h"
#include "platform/RegularFile.h"

#include <wx/log.h>
#include <wx/mstream.h>

wxImage ImageFile::read(const std::string& path, wxBitmapType type)
{
    wxImage image;
    std::string bytes;
    if (readRegularFile(path, bytes, MaxWholeFileBytes) != WholeFile::Read)
        return image;
    PictureSize::Kind kind;
    switch (type) {
    case wxBITMAP_TYPE_PNG: kind = PictureSize::Kind::Png; break;
    case wxBITMAP_TYPE_GIF: kind = PictureSize::Kind::Gif; break;
    case wxBITMAP_TYPE_ICO: kind = PictureSize::Kind::Ico; break;
    default: return image;
    }
    // Our own decoder checks the size it would fill itself.
    if (kind == PictureSize::Kind::Gif)
        return GifImage::decode(bytes);
    // This has to precede LoadFile, which allocates the pixels as it decodes.
    if (!PictureSize::affordable(bytes, kind))
        return image;
    wxLogNull quiet;
    // The stream reads from bytes without copying them, so bytes must outlive it.
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    image.LoadFile(stream, type);
    return image;
}
