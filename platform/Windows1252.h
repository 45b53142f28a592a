#pragma once
// Windows-1252, the single-byte text of every file the program reads and
// writes and of the paths it keeps, against Unicode code points. One table
// for every crossing: window texts (panels/toolkit/Text1252.h) and file names
// (platform/FileSystemName.h).

namespace windows1252 {

// Code points of bytes 0x80 to 0x9F. The five bytes Windows-1252 leaves
// undefined map to the C1 control of the same value, as the system's own
// converter does, so that every byte survives the round trip.
constexpr char32_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

inline char32_t toCodePoint(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        return HighControls[byte - 0x80];
    }
    return static_cast<char32_t>(byte);
}

// False for a code point Windows-1252 cannot hold; byte is then '?'.
inline bool toByte(char32_t code, char& byte)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        byte = static_cast<char>(code);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (HighControls[i] == code) {
            byte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    byte = '?';
    return false;
}

} // namespace windows1252
