#include "panels/toolkit/ImageFile.h"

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
    if (!PictureSize::affordable(bytes, kind))
        return image;
    // Only a GIF's first frame is shown, yet the toolkit's decoder reads
    // every frame of a version 89a file into memory first. And once a
    // frame's codes end, it takes the data blocks left of that frame for
    // blocks of the file, frames among them, which no walk of the blocks
    // sees. Told the file is of the older version, it decodes the first
    // frame alone and passes over the rest unread.
    if (kind == PictureSize::Kind::Gif)
        bytes.replace(3, 3, "87a");
    wxLogNull quiet;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    image.LoadFile(stream, type);
    return image;
}
