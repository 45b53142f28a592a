#include "panels/toolkit/ChoiceList.h"

#include <algorithm>

ChoiceList::ChoiceList(wxWindow* parent, wxWindowID id, int count, const wxString* items, long style)
    : wxListBox(parent, id, wxDefaultPosition, wxDefaultSize, count, items, scrollStyle(count, style))
{
}

long ChoiceList::scrollStyle(int count, long style)
{
    // A list shown whole needs no scroll bar. It has one otherwise while
    // the list first shows with the font's estimate of its rows' height,
    // often shorter than the rows the toolkit draws, and GTK fits the bar
    // into that height even where it is shorter than the bar itself.
    style &= ~(wxLB_ALWAYS_SB | wxLB_NO_SB);
    return count <= static_cast<int>(MaxRows) ? style | wxLB_NO_SB : style | wxLB_NEEDED_SB;
}

wxSize ChoiceList::DoGetBestSize() const
{
    wxSize best = wxListBox::DoGetBestSize();
#ifdef __WXGTK__
    // The rows' height as the toolkit draws them is known once the list is
    // realised; until then the font's estimate stands.
    const int rowsHeight = GTKGetPreferredSize(reinterpret_cast<GtkWidget*>(m_treeview)).y;
    const unsigned count = GetCount();
    if (rowsHeight > 0 && count > 0) {
        const int shown = static_cast<int>(std::min(count, MaxRows));
        best.y = std::max(best.y, rowsHeight / static_cast<int>(count) * shown + FrameHeight);
    }
#endif
    return best;
}
