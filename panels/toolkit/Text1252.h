#pragma once
// The one crossing between the program's texts and the toolkit's. Model
// files, installation files, config.xml and the log hold single-byte
// Windows-1252 text; the windows hold wxString. Both directions use this fixed
// table, never the locale, so a text read from a file comes back byte for
// byte. A window text is taken whole or not at all: nothing here puts another
// character in place of one the code page has no byte for. Text an installer
// typed goes through TypedText, which tells him what it could not take.

#include "platform/Windows1252.h"

#include <wx/string.h>

#include <string>

inline wxString toWx(const std::string& text)
{
    wxString result;
    result.reserve(text.size());
    for (unsigned char byte : text) {
        result += static_cast<wchar_t>(windows1252::toCodePoint(byte));
    }
    return result;
}

// False, with the result empty, when a character has no Windows-1252 byte.
// Texts the program put into a control itself (toWx of its own texts, items
// of a list it filled) always come back whole.
inline bool toStdChecked(const wxString& text, std::string& result)
{
    result.clear();
    result.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        char byte;
        if (!windows1252::toByte(static_cast<char32_t>((*it).GetValue()), byte)) {
            result.clear();
            return false;
        }
        result += byte;
    }
    return true;
}

// The characters of the text that have no Windows-1252 byte, each once, in
// the order they first appear.
inline wxString outside1252(const wxString& text)
{
    wxString result;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        char byte;
        if (!windows1252::toByte(static_cast<char32_t>((*it).GetValue()), byte) && result.Find(*it) == wxNOT_FOUND) {
            result += *it;
        }
    }
    return result;
}
