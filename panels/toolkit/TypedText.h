#pragma once
// Text an installer typed into a control, as the program keeps it:
// Windows-1252. What the code page cannot hold is refused, never changed into
// something else, so that a name, a value or a path reaches the file and the
// panel exactly as typed or not at all.

#include <string>

class wxString;

class TypedText {
public:
    // Followed by the characters that do not fit.
    static const char* const UnusableText;

    // False after an error box naming the characters that have no
    // Windows-1252 byte; the caller then shows the value it keeps again.
    static bool take(const wxString& typed, std::string& text);
    // The same for the text of a named field: the box begins with its name
    // ("Installer name: ..."), so that the installer knows which field to
    // type again.
    static bool take(const wxString& typed, std::string& text, const std::string& field);
};
