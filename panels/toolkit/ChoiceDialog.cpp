#include "panels/toolkit/ChoiceDialog.h"

#include "panels/toolkit/ChoiceList.h"

#include <wx/sizer.h>

namespace {

// The id the toolkit's dialog gives its list and binds the double click to
// (a double click chooses, like OK).
constexpr wxWindowID ListId = 3000;

} // namespace

ChoiceDialog::ChoiceDialog(const wxString& message, const wxString& caption, const wxArrayString& items)
{
    // Created here rather than by the base constructor, so that the list is
    // made by this class's CreateList.
    Create(nullptr, message, caption, items, nullptr, wxCHOICEDLG_STYLE, wxDefaultPosition);
    Bind(wxEVT_SHOW, &ChoiceDialog::onShow, this);
}

wxListBoxBase* ChoiceDialog::CreateList(int count, const wxString* items, long style)
{
    // The toolkit asks for a scroll bar always there; GTK then fits one into
    // the list's first, font-estimated height, which may be shorter than the
    // bar itself. A list of up to ten rows shows whole and needs none.
    return new ChoiceList(this, ListId, count, items, (style & ~wxLB_ALWAYS_SB) | wxLB_NEEDED_SB);
}

void ChoiceDialog::onShow(wxShowEvent& event)
{
    event.Skip();
    if (!event.IsShown()) {
        return;
    }
    m_listbox->InvalidateBestSize();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}
