#pragma once
// A picture of the program folder's icons/ at the size its place needs. A
// missing or unreadable file, or one larger than any icon (see ImageFile),
// gives a plain grey square, so the window is built all the same.

#include <wx/bitmap.h>

#include <string>

class IconFile {
public:
    static wxBitmap load(const std::string& file, const wxSize& size);
};
