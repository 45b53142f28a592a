/*
 * Checks the number, text, attribute and bus address helpers against literal expected values. Most
 * tests walk a table of inputs and stream the input into the message, so a failing row can be told
 * from its neighbours. Many rows hold malformed, empty or overflowing text, because callers depend
 * on the exact fallback. The tests share no state and can run in any order.
 */
#include "model/Helpers.h"

#include <gtest/gtest.h>

TEST(Helpers, HexDigitsBothWays)
{
    // Only the low four bits choose the digit: 0x1F is 1 1111 in binary, and 1111 gives F.
    EXPECT_EQ(hexDigit(0x1F), 'F');
    EXPECT_EQ(hexDigit(10), 'A');
    // A character that is no hex digit counts as 0, so the result alone cannot tell 'g' from '0'.
    EXPECT_EQ(hexDigitValue('g'), 0);
    EXPECT_EQ(hexDigitValue('b'), 11);
    EXPECT_EQ(hexDigitValue('F'), 15);
}

TEST(Helpers, HexToIntReadsLastEightDigits)
{
    // A bad digit still takes up its place: "1G" is 1 * 16 + 0 = 16. Nine digits lose the first
    // one, and a set top bit makes the result negative.
    struct Case { const char* text; int32_t value; } cases[] = {
        {"1G", 16}, {"123456789", 0x23456789}, {"", 0}, {"80000000", INT32_MIN},
        {"FFFFFFFF", -1}, {"ff", 255},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexToInt(c.text), c.value) << c.text;
}

TEST(Helpers, TextTests)
{
    // Empty text passes both tests, so a caller that needs at least one digit has to check for
    // that itself.
    EXPECT_TRUE(isHex(""));
    EXPECT_TRUE(isDecimal(""));
    EXPECT_FALSE(isHex("0x1"));
    EXPECT_FALSE(isDecimal("12 "));
    EXPECT_TRUE(isHex("09afAF"));
}

TEST(Helpers, NumberTexts)
{
    EXPECT_EQ(intToHexString(255), "ff");
    EXPECT_EQ(intToHexString(-1), "ffffffff");
    EXPECT_EQ(uintToString(-1), "4294967295");
    EXPECT_EQ(intToString(-5), "-5");
}

TEST(Helpers, GetAttribute)
{
    // The name must match whole, so "id" skips "xid". An unquoted value ends at the blank, an
    // unclosed quote runs to the end of the text, and a blank before '=' yields an empty value,
    // the same as a missing attribute.
    struct Case { const char* attrs; const char* name; const char* value; } cases[] = {
        {"id='426' caract='noedit'", "caract", "noedit"},
        {"id=7 x=1", "id", "7"},
        {"xid='1' id='2'", "id", "2"},
        {"id='5'", "id", "5"},
        {"id='12", "id", "12"},
        {"id = '1'", "id", ""},
        {"id='1'", "nom", ""},
        {"a=\"x y\"", "a", "x y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getAttribute(c.attrs, c.name), c.value) << c.attrs;
}

TEST(Helpers, StringToInt)
{
    // Overflow gives 0 rather than the nearest limit: 2147483647 is read, 2147483648 is not.
    struct Case { const char* text; int32_t value; } cases[] = {
        {" 42x", 42}, {"-7", -7}, {"abc", 0}, {"", 0}, {"12345678901", 0},
        {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX}, {"2147483648", 0}, {"+3", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringToInt(c.text), c.value) << c.text;
}

TEST(Helpers, ReadDecimalTellsNoNumberFromZero)
{
    struct Case { const char* text; bool read; int32_t value; } cases[] = {
        {"0", true, 0}, {"\t-0012x", true, -12}, {"+", false, 99}, {"- 1", false, 99},
        {"", false, 99}, {"x1", false, 99}, {"2147483648", false, 99},
    };
    for (const auto& c : cases) {
        // Set anew for each row: a failed read must leave the 99 untouched, and no earlier result
        // can pass for it.
        int32_t number = 99;
        EXPECT_EQ(readDecimal(c.text, number), c.read) << c.text;
        EXPECT_EQ(number, c.value) << c.text;
    }
}

TEST(Helpers, BcdToText)
{
    // The half bytes are 1, 2, 3, F. The F ends the text after three digits, before the limit of 6
    // could lead past the two bytes.
    const unsigned char bytes[] = {0x12, 0x3F};
    char out[8];
    EXPECT_EQ(bcdToText(bytes, out, 6), 3);
    EXPECT_STREQ(out, "123");
    EXPECT_EQ(bcdToText(bytes, out, 2), 2);
    EXPECT_STREQ(out, "12");
    // The high half, A, comes first and is no decimal digit, so the 1 behind it is never given.
    const unsigned char high[] = {0xA1};
    EXPECT_EQ(bcdToText(high, out, 2), 0);
    EXPECT_STREQ(out, "");
}

// A bus address names one station: what a frame's destination byte can
// carry without its broadcast bit (6) or its sequence bit (7). The main
// panel's own 0 and the stations the program logs in at are stations too.
TEST(Helpers, ABusAddressNamesOneStation)
{
    // The whole value is judged, not its low byte: "100" would otherwise pass as 00. Leading zeros
    // do no harm, while "" is refused here although isHex accepts it.
    const struct {
        const char* text;
        bool station;
    } cases[] = {
        {"00", true},  {"01", true},  {"10", true},  {"12", true},   {"15", true},   {"21", true},
        {"3F", true},  {"3f", true},  {"1", true},   {"0", true},    {"000", true},  {"0021", true},
        {"40", false}, {"41", false}, {"7F", false}, {"80", false},  {"81", false},  {"FF", false},
        {"G1", false}, {"", false},   {"140", false}, {"100", false}, {"0040", false}, {" 12", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isBusAddress(c.text), c.station) << "\"" << c.text << "\"";
    }
    EXPECT_EQ(busAddressRefusal("40", "Bus Address"),
              "Value 40 of Bus Address is not valid: hexadecimal digits from 0 to 3F");
}
