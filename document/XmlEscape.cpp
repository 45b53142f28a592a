#include "document/XmlEscape.h"


namespace {

struct NamedReference {
    const char* name; // between '&' and ';'
    char character;
};

constexpr NamedReference NamedReferences[] = {
    {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''},
};

// Characters of the Windows-1252 bytes 0x80 to 0x9F; 0 where the byte has none.
constexpr unsigned short Cp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

constexpr size_t LongestReference = 10; // "#x0000FFFF" and the like are not accepted past this

// The byte of a numeric reference's character in our single-byte text, or -1
// when the character has no byte (then the reference stays as written).
int byteOfCharacter(unsigned long code)
{
    if (code == 0)
        return -1;
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<int>(code);
    for (int i = 0; i < 32; ++i)
        if (Cp1252High[i] != 0 && Cp1252High[i] == code)
            return 0x80 + i;
    return -1;
}

int numericReference(std::string_view body)
{
    // body is what stands between "&#" and ';'
    int base = 10;
    if (!body.empty() && (body[0] == 'x' || body[0] == 'X')) {
        base = 16;
        body.remove_prefix(1);
    }
    if (body.empty() || body.size() > 8)
        return -1;
    unsigned long code = 0;
    for (char c : body) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        code = code * base + digit;
    }
    return byteOfCharacter(code);
}

// The character of the reference at text[pos] == '&' and its length, or -1.
int decodeAt(std::string_view text, size_t pos, size_t& length)
{
    size_t semicolon = text.find(';', pos + 1);
    if (semicolon == std::string_view::npos || semicolon - pos - 1 > LongestReference)
        return -1;
    std::string_view body = text.substr(pos + 1, semicolon - pos - 1);
    length = semicolon - pos + 1;
    if (!body.empty() && body[0] == '#')
        return numericReference(body.substr(1));
    for (const NamedReference& ref : NamedReferences)
        if (body == ref.name)
            return static_cast<unsigned char>(ref.character);
    return -1;
}

} // namespace

void XmlEscape::append(std::string& out, std::string_view text, bool attribute)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* reference;
        switch (text[i]) {
        case '&': reference = "&amp;"; break;
        case '<': reference = "&lt;"; break;
        case '>': reference = "&gt;"; break;
        // Files are read with their line breaks dropped: a line break kept
        // inside a value would be lost.
        case '\n': reference = "&#10;"; break;
        case '\r': reference = "&#13;"; break;
        case '"':
            if (!attribute)
                continue;
            reference = "&quot;";
            break;
        // Attributes are found by searching for their name and '=': a value
        // holding "name=" would be taken for the attribute itself.
        case '=':
            if (!attribute)
                continue;
            reference = "&#61;";
            break;
        default:
            continue;
        }
        out.append(text.data() + start, i - start);
        out.append(reference);
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
}

void XmlEscape::appendElement(std::string& out, std::string_view name, std::string_view value)
{
    out += '<';
    out += name;
    out += '>';
    append(out, value);
    out += "</";
    out += name;
    out += '>';
}

std::string XmlEscape::decode(std::string_view text)
{
    size_t pos = text.find('&');
    if (pos == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (pos != std::string_view::npos) {
        size_t length = 0;
        int character = decodeAt(text, pos, length);
        if (character >= 0) {
            out.append(text.data() + start, pos - start);
            out.push_back(static_cast<char>(character));
            start = pos + length;
            pos = text.find('&', start);
        } else {
            pos = text.find('&', pos + 1);
        }
    }
    out.append(text.data() + start, text.size() - start);
    return out;
}
