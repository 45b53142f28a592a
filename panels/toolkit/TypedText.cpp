#include "panels/toolkit/TypedText.h"

#include "panels/toolkit/Text1252.h"

#include <wx/msgdlg.h>

const char* const TypedText::UnusableText = "I couldn't use this text, it has characters outside Windows-1252: ";

bool TypedText::take(const wxString& typed, std::string& text)
{
    if (toStdChecked(typed, text)) {
        return true;
    }
    wxMessageBox(UnusableText + outside1252(typed), wxGetTranslation("Error"), wxOK | wxCENTRE);
    return false;
}
