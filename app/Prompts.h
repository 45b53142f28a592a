#pragma once
// The standard prompts the window commands ask with: no parent, centred, the
// answer as text, and an empty text for Cancel.

#include <wx/arrstr.h>

#include <string>

class CModelList;

class Prompts {
public:
    // A single choice whose list shows up to ten entries at once, opened on
    // the item selected; an empty list asks nothing and gives "".
    static std::string choose(const char* message, const char* caption, const wxArrayString& items,
                              int selected = 0);
    // A text typed with value offered; one holding a character the program
    // cannot keep is refused, naming the field asked for, and value offered
    // again.
    static std::string text(const char* message, const char* caption, const std::string& value,
                            const std::string& field);
    // The model ids of the catalogue, and the versions of one model, in file order.
    static wxArrayString modelIds(const CModelList& models);
    static wxArrayString versions(const CModelList& models, const std::string& model);
};
