/*
 * Converts typed text with toStdChecked and, on failure, shows just the characters that do not
 * fit.
 */
#include "panels/toolkit/TypedText.h"

#include "panels/toolkit/Text1252.h"

#include <wx/msgdlg.h>

const char* const TypedText::UnusableText = "I couldn't use this text, it has characters outside Windows-1252: ";

bool TypedText::take(const wxString& typed, std::string& text)
{
    return take(typed, text, std::string());
}

bool TypedText::take(const wxString& typed, std::string& text, const std::string& field)
{
    // A failed conversion leaves text empty, so a caller must keep its old value elsewhere.
    if (toStdChecked(typed, text)) {
        return true;
    }
    const wxString named = field.empty() ? wxString() : toWx(field) + ": ";
    wxMessageBox(named + UnusableText + outside1252(typed), wxGetTranslation("Error"), wxOK | wxCENTRE);
    return false;
}
