#pragma once
// The connection types as the windows show them: "0 - None" to "6 - CRA LINK",
// the type's digit first. The settings chain of the main window and the
// installation data form offer the same seven labels and read a chosen label
// back by its first character.

#include <wx/arrstr.h>

#include <string>

class ConnectionTypeLabels {
public:
    static constexpr int Count = 7;

    // The label of type 0 to 6; null for any other type.
    static const char* label(int type);
    // The seven labels, type 0 first.
    static wxArrayString all();
    // The type a chosen label stands for: its first character's digit.
    static int typeOf(const std::string& label);
};
