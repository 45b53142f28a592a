#include "app/Prompts.h"

#include "panels/toolkit/ChoiceDialog.h"
#include "panels/toolkit/Text1252.h"
#include "model/CModelList.h"

#include <wx/textdlg.h>

std::string Prompts::choose(const char* message, const char* caption, const wxArrayString& items)
{
    // The toolkit's dialog cannot be shown without items.
    if (items.IsEmpty()) {
        return std::string();
    }
    ChoiceDialog dialog(message, caption, items);
    return dialog.ShowModal() == wxID_OK ? toStd(dialog.GetStringSelection()) : std::string();
}

std::string Prompts::text(const char* message, const char* caption, const std::string& value)
{
    return toStd(wxGetTextFromUser(message, caption, toWx(value), nullptr, wxDefaultCoord, wxDefaultCoord, true));
}

wxArrayString Prompts::modelIds(const CModelList& models)
{
    wxArrayString ids;
    for (int i = 0; i < models.getModelCount(); ++i) {
        ids.Add(toWx(models.getModel(i)));
    }
    return ids;
}

wxArrayString Prompts::versions(const CModelList& models, const std::string& model)
{
    wxArrayString result;
    for (int i = 0; i < models.getVersionCount(model); ++i) {
        result.Add(toWx(models.getVersion(model, i)));
    }
    return result;
}
