#pragma once
// The one crossing between the program's texts and the toolkit's. Model
// files, installation files, config.xml and the log hold single-byte
// Windows-1252 text; the windows hold wxString. Both directions use this fixed
// table, never the locale, so a text read from a file comes back byte for
// byte. Header-only so that the page panels, which sit below the application
// library, use the same pair.

#include <wx/string.h>

#include <string>

namespace text1252 {

// Code points of bytes 0x80 to 0x9F. The five bytes Windows-1252 leaves
// undefined map to the C1 control of the same value, as the system's own
// converter does, so that every byte survives the round trip.
constexpr wchar_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

inline wchar_t toCodePoint(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        return HighControls[byte - 0x80];
    }
    return static_cast<wchar_t>(byte);
}

// '?' for a character Windows-1252 cannot hold.
inline char toByte(wxUniChar c)
{
    const wxUint32 code = c.GetValue();
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        return static_cast<char>(code);
    }
    for (int i = 0; i < 32; ++i) {
        if (static_cast<wxUint32>(HighControls[i]) == code) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

} // namespace text1252

inline wxString toWx(const std::string& text)
{
    wxString result;
    result.reserve(text.size());
    for (unsigned char byte : text) {
        result += text1252::toCodePoint(byte);
    }
    return result;
}

inline std::string toStd(const wxString& text)
{
    std::string result;
    result.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        result += text1252::toByte(*it);
    }
    return result;
}
