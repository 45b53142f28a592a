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
    // The list chooses its own scroll bar (see ChoiceList).
    return new ChoiceList(this, ListId, count, items, style);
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
