#pragma once
// The one crossing between the program's texts and the toolkit's. Model
// files, installation files, config.xml and the log hold single-byte
// Windows-1252 text; the windows hold wxString. Both directions use this fixed
// table, never the locale, so a text read from a file comes back byte for
// byte.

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

// False when a character has no Windows-1252 byte; result then holds '?' in
// its place.
inline bool toStdChecked(const wxString& text, std::string& result)
{
    result.clear();
    result.reserve(text.length());
    bool whole = true;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        char byte;
        whole = windows1252::toByte(static_cast<char32_t>((*it).GetValue()), byte) && whole;
        result += byte;
    }
    return whole;
}

// '?' for a character Windows-1252 cannot hold.
inline std::string toStd(const wxString& text)
{
    std::string result;
    toStdChecked(text, result);
    return result;
}
