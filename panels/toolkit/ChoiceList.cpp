#include "panels/toolkit/ChoiceList.h"

#include <algorithm>

ChoiceList::ChoiceList(wxWindow* parent, wxWindowID id, int count, const wxString* items, long style)
    : wxListBox(parent, id, wxDefaultPosition, wxDefaultSize, count, items, style)
{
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
