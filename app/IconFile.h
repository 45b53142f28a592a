#pragma once
// A picture of the program folder's icons/ at the size its place needs. A
// missing or unreadable file gives a plain grey square, so the window is
// built all the same.

#include <wx/bitmap.h>

class IconFile {
public:
    static wxBitmap load(const wxString& file, const wxSize& size);
};
