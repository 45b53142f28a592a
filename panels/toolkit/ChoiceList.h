#pragma once
// The list of a choice prompt. The toolkit sizes a list box from the font
// alone, which leaves the last of seven entries below the edge; this one is
// as tall as the toolkit draws its rows, up to ten of them, once it is on the
// screen. Such a list has no scroll bar; a longer one scrolls.

#include <wx/listbox.h>

class ChoiceList : public wxListBox {
public:
    ChoiceList(wxWindow* parent, wxWindowID id, int count, const wxString* items, long style);

protected:
    wxSize DoGetBestSize() const override;

private:
    // The style with the vertical scroll bar this many entries need.
    static long scrollStyle(int count, long style);

    // More entries scroll, as they do in the toolkit's own list.
    static constexpr unsigned MaxRows = 10;
    // The list's frame around its rows, top and bottom together.
    static constexpr int FrameHeight = 4;
};
