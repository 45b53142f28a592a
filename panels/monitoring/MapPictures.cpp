/*
 * Caches one decoded bitmap per map slot, keyed by path: get() answers from a matching slot and
 * otherwise calls reload(), which overwrites it.
 */
#include "panels/monitoring/MapPictures.h"

#include "panels/toolkit/ImageFile.h"

#include <wx/image.h>

std::shared_ptr<const wxBitmap> MapPictures::get(int index, const std::string& path)
{
    if (index >= 0 && index < MapCount && maps[index].bitmap && maps[index].path == path)
        return maps[index].bitmap;
    return reload(index, path);
}

std::shared_ptr<const wxBitmap> MapPictures::reload(int index, const std::string& path)
{
    // An unreadable map is shown as no image, never reported.
    const wxImage image = ImageFile::read(path, wxBITMAP_TYPE_GIF);
    // A failed read still yields a non-null pointer, so get() treats it as cached and does not
    // retry.
    auto bitmap = image.IsOk() ? std::make_shared<const wxBitmap>(image) : std::make_shared<const wxBitmap>();
    if (index >= 0 && index < MapCount)
        maps[index] = {path, bitmap};
    return bitmap;
}
