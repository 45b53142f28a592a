/*
 * Shows a modal OK box, using the toolkit's standard caption when none is given.
 */
#include "app/WxPrompt.h"

#include "panels/toolkit/Text1252.h"

#include <wx/msgdlg.h>

void WxPrompt::message(const std::string& text, const std::string& caption)
{
    wxMessageBox(toWx(text), caption.empty() ? wxString(wxMessageBoxCaptionStr) : toWx(caption),
                 wxOK | wxCENTRE);
}
