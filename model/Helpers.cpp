/*
 * Converts numbers to and from text and words the refusals of typed values, keeping no state
 * between calls. The lenient readings turn what they cannot read into 0, so a caller that must
 * tell bad input from 0 runs isHex or isDecimal first or uses a reader that returns bool. The bus
 * address check builds on isHex and hexToInt in that way, and its refusal is worded through
 * invalidValueText.
 */
#include "model/Helpers.h"

#include <charconv>
#include <limits>

char hexDigit(int value)
{
    // Only the low four bits count, so any int stays inside the table: 16 gives '0' and -1 gives
    // 'F'.
    static const char digits[] = "0123456789ABCDEF";
    return digits[value & 0x0F];
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// Reads the high half of each byte first and stops early at a half above 9: bytes 12 3F (hex) with
// digits 4 give "123" and return 3. out needs room for digits + 1 characters, as the end mark is
// written in every case.
int bcdToText(const unsigned char* bytes, char* out, int digits)
{
    int written = 0;
    for (int i = 0; written < digits; ++i) {
        unsigned char b = bytes[i / 2];
        int nibble = (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
        if (nibble > 9)
            break;
        out[written++] = static_cast<char>('0' + nibble);
    }
    out[written] = '\0';
    return written;
}

std::string intToHexString(int32_t value)
{
    char buf[16];
    // The cast makes a negative value print as its 32-bit pattern: -1 gives "ffffffff". Digits are
    // lower case, without leading zeros.
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(value), 16);
    return std::string(buf, res.ptr);
}

std::string uintToString(int32_t value)
{
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(value));
    return std::string(buf, res.ptr);
}

std::string intToString(int32_t value)
{
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

int32_t hexToInt(std::string_view text)
{
    // Read from the last character up; positions past the eighth shift out of
    // the 32 bits, so only the last eight digits count.
    uint32_t result = 0;
    uint32_t weight = 1;
    for (size_t k = 0; k < text.size() && k < 8; ++k) {
        result += static_cast<uint32_t>(hexDigitValue(text[text.size() - 1 - k])) * weight;
        weight <<= 4;
    }
    return static_cast<int32_t>(result);
}

bool isStreamBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool readDecimal(std::string_view text, int32_t& number)
{
    // As a formatted stream extraction of an int reads it: leading blanks, an
    // optional sign, then the digits up to the first other character.
    size_t i = 0;
    while (i < text.size() && isStreamBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // One past the largest int is let through here because the sign is applied only later:
        // -2147483648 is valid, +2147483648 is refused below. Stopping at once also keeps a long
        // run of digits from overflowing value.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return false;
    number = static_cast<int32_t>(value);
    return true;
}

int32_t stringToInt(std::string_view text)
{
    int32_t number = 0;
    return readDecimal(text, number) ? number : 0;
}

bool readNumberUpTo(std::string_view text, int32_t largest, int32_t& result)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isStreamBlank(text[begin]))
        ++begin;
    while (end > begin && isStreamBlank(text[end - 1]))
        --end;
    int32_t number = 0;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + (text[i] - '0');
        // Tested after each digit, so number is at most largest before the next multiplication:
        // with 65535 it never passes 655359. largest must stay at or below 214748363 for that
        // product to fit 32 bits.
        if (number > largest)
            return false;
    }
    result = number;
    return true;
}

bool isDecimal(std::string_view text)
{
    // The empty text passes, here and in isHex; a caller that needs a digit tests for it
    // separately.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool isHex(std::string_view text)
{
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

// The limit is spelled out in this text and must change together with LastBusAddress.
const char* const BusAddressForm = "hexadecimal digits from 0 to 3F";

bool isBusAddress(std::string_view text)
{
    if (text.empty() || !isHex(text))
        return false;
    const size_t significant = text.find_first_not_of('0');
    if (significant == std::string_view::npos)
        return true;
    // The length is tested first because hexToInt drops all but the last eight digits: "100000001"
    // would otherwise read as 1. "003F" has two significant digits worth 63 and passes; "40" is 64
    // and fails.
    return text.size() - significant <= 2 && hexToInt(text.substr(significant)) <= LastBusAddress;
}

std::string busAddressRefusal(std::string_view text, std::string_view field)
{
    return invalidValueText(text, field, BusAddressForm);
}

std::string invalidValueText(std::string_view value, std::string_view what, std::string_view fault)
{
    return "Value " + std::string(value) + " of " + std::string(what) + " is not valid: " + std::string(fault);
}

std::string numberRangeText(std::string_view kind, int32_t largest)
{
    return std::string(kind) + " from 0 to " + intToString(largest);
}

std::string getAttribute(std::string_view attributes, std::string_view name)
{
    // Plain text search of " name=" in the text with a space put in front:
    // quoted values are not skipped, and "name =" is not found.
    std::string haystack;
    haystack.reserve(attributes.size() + 1);
    // The space lets the first attribute match like the others, and keeps a search for "id" from
    // matching inside "grid=".
    haystack += ' ';
    haystack += attributes;
    std::string key;
    key.reserve(name.size() + 2);
    key += ' ';
    key += name;
    key += '=';
    size_t pos = haystack.find(key);
    if (pos == std::string::npos)
        return std::string();
    size_t start = pos + key.size();
    // An unquoted value ends at the next space, a quoted one at the same kind of quote, so name='a
    // b' gives "a b". Without the end mark the value runs to the end of the text.
    char delimiter = ' ';
    if (start < haystack.size() && (haystack[start] == '"' || haystack[start] == '\'')) {
        delimiter = haystack[start];
        ++start;
    }
    size_t end = haystack.find(delimiter, start);
    if (end == std::string::npos)
        end = haystack.size();
    return haystack.substr(start, end - start);
}
