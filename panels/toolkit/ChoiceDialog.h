#pragma once
// The toolkit's single-choice dialog, without parent and centred, whose list
// shows a short list of choices whole (see ChoiceList): the list gets its
// height when the dialog is shown, since only then does the toolkit know how
// tall it draws the rows.

#include <wx/choicdlg.h>

class ChoiceDialog : public wxSingleChoiceDialog {
public:
    ChoiceDialog(const wxString& message, const wxString& caption, const wxArrayString& items);

protected:
    wxListBoxBase* CreateList(int count, const wxString* items, long style) override;

private:
    void onShow(wxShowEvent& event);
};
