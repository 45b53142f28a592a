/*
 * Asks modal questions and hands the answers back as program strings, and turns the catalogue's
 * models and versions into the item lists a choice can offer. Nothing is kept between calls. Both
 * questions return an empty string on Cancel, so callers must treat an empty answer as no answer.
 */
#include "app/Prompts.h"

#include "panels/toolkit/ChoiceDialog.h"
#include "panels/toolkit/Text1252.h"
#include "panels/toolkit/TypedText.h"
#include "model/CModelList.h"

#include <wx/textdlg.h>

std::string Prompts::choose(const char* message, const char* caption, const wxArrayString& items, int selected)
{
    // The toolkit's dialog cannot be shown without items.
    if (items.IsEmpty()) {
        return std::string();
    }
    ChoiceDialog dialog(message, caption, items);
    // With three items, 2 is preselected, while 3 or a negative index is ignored and the dialog
    // keeps its own initial selection.
    if (selected > 0 && selected < static_cast<int>(items.GetCount())) {
        dialog.SetSelection(selected);
    }
    // The items are the program's own texts.
    std::string chosen;
    if (dialog.ShowModal() != wxID_OK || !toStdChecked(dialog.GetStringSelection(), chosen)) {
        return std::string();
    }
    return chosen;
}

std::string Prompts::text(const char* message, const char* caption, const std::string& value,
                          const std::string& field)
{
    // Each refused entry asks again with the original value, not the refused text.
    for (;;) {
        const wxString typed =
            wxGetTextFromUser(message, caption, toWx(value), nullptr, wxDefaultCoord, wxDefaultCoord, true);
        std::string text;
        if (TypedText::take(typed, text, field)) {
            return text;
        }
    }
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
