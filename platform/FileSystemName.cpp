/*
 * Translates between the program's Windows-1252 paths and UTF-8 file names. Going out, each byte's
 * code point is encoded; coming back, UTF-8 is decoded strictly and the result tells whether every
 * character had a Windows-1252 byte. Program paths go to openFile unconverted, since it does the
 * translation itself.
 */
#include "platform/FileSystemName.h"

#include "platform/Windows1252.h"

namespace {

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // U+00E9 becomes C3 A9: the upper bits give 3, the lower six give 29 hex.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // The table's code points all lie below U+10000.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The code point starting at name[at], at moved past it; false for a byte
// run that is not well-formed UTF-8 (overlong forms and surrogates included),
// at then moved past its first byte.
bool nextCodePoint(const std::string& name, size_t& at, char32_t& code)
{
    const unsigned char lead = static_cast<unsigned char>(name[at++]);
    if (lead < 0x80) {
        code = lead;
        return true;
    }
    int more;
    // The smallest code point that needs this length. C0 AF decodes to 2F, below 80 hex, and is
    // refused as overlong.
    char32_t least;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        least = 0x80;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        least = 0x800;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        least = 0x10000;
        code = lead & 0x07;
    } else {
        return false;
    }
    // A separate position is advanced, so a refused sequence leaves at just behind the lead byte
    // and decoding resumes there.
    size_t next = at;
    for (int i = 0; i < more; ++i, ++next) {
        if (next >= name.size() || (static_cast<unsigned char>(name[next]) & 0xC0) != 0x80) {
            return false;
        }
        code = (code << 6) | (static_cast<unsigned char>(name[next]) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return false;
    }
    at = next;
    return true;
}

} // namespace

std::string toFileSystemName(const std::string& path)
{
    std::string name;
    name.reserve(path.size());
    for (unsigned char byte : path) {
        appendUtf8(name, windows1252::toCodePoint(byte));
    }
    return name;
}

bool fromFileSystemName(const std::string& name, std::string& path)
{
    path.clear();
    path.reserve(name.size());
    bool whole = true;
    size_t at = 0;
    while (at < name.size()) {
        char32_t code = 0;
        // A byte that does not decode appears in path as this question mark.
        char byte = '?';
        const bool decoded = nextCodePoint(name, at, code);
        // The earlier result is tested last, so toByte still runs after a failure and path is
        // filled to the end.
        whole = decoded && windows1252::toByte(code, byte) && whole;
        path += byte;
    }
    return whole;
}

std::FILE* openFile(const std::string& path, const char* mode)
{
    // Null when the file does not open; otherwise the caller has to close it.
    return std::fopen(toFileSystemName(path).c_str(), mode);
}
