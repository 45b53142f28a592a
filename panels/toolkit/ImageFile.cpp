#include "panels/toolkit/ImageFile.h"

#include "platform/RegularFile.h"

#include <wx/log.h>
#include <wx/mstream.h>

wxImage ImageFile::read(const std::string& path, wxBitmapType type)
{
    wxImage image;
    std::string bytes;
    if (readRegularFile(path, bytes, MaxWholeFileBytes) != WholeFile::Read)
        return image;
    wxLogNull quiet;
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    image.LoadFile(stream, type);
    return image;
}
