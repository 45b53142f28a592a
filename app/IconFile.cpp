/*
 * Loads a PNG stretched to the exact size asked for, or makes a grey bitmap of that size.
 */
#include "app/IconFile.h"

#include "panels/toolkit/ImageFile.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

wxBitmap IconFile::load(const std::string& file, const wxSize& size)
{
    wxImage image = ImageFile::read(file, wxBITMAP_TYPE_PNG);
    if (image.IsOk()) {
        if (image.GetSize() != size) {
            image.Rescale(size.x, size.y);
        }
        return wxBitmap(image);
    }
    wxBitmap blank(size.x, size.y);
    wxMemoryDC dc(blank);
    dc.SetBackground(*wxLIGHT_GREY_BRUSH);
    dc.Clear();
    // Releases the bitmap from the drawing context before it is returned.
    dc.SelectObject(wxNullBitmap);
    return blank;
}
