/*
 * Pins down how a CCodi keeps a panel value as text, fits that text to its type and fill, and
 * converts it to and from the panel's bytes. The table tests build a fresh code for each row, set
 * type, fill and letter case before the value, and name the row when it fails. valueToBytes() and
 * setValueFromBytes() are checked one direction at a time, compareBytes() on top of both, and
 * checkValue() for whether a typed text survives the trip. The last test applies checkValue() to
 * what the sample models themselves supply.
 */
#include "model/CCodi.h"
#include "model/CModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the converted bytes out, cut to the type's size from the larger conversion area. A
// refused conversion, signalled by null, becomes an empty vector, which matches none of the byte
// lists expected here.
Bytes bytesOf(CCodi& code)
{
    const uint8_t* bytes = code.valueToBytes();
    if (!bytes)
        return Bytes();
    return Bytes(bytes, bytes + code.updateSize());
}

} // namespace

TEST(CCodi, SettersRefuseOutOfRangeValues)
{
    CCodi code;
    EXPECT_FALSE(code.setMemory(3));
    // 0 is what getMemory() reports while no memory is set; the setter does not take it as a
    // value.
    EXPECT_FALSE(code.setMemory(0));
    EXPECT_TRUE(code.setMemory(CCodi::MemoryEeprom));
    EXPECT_EQ(code.getMemory(), CCodi::MemoryEeprom);

    EXPECT_TRUE(code.setOffset(4));
    // A refused value leaves the former one in place, so the offset is still 4 afterwards. The
    // address setters below keep the same rule.
    EXPECT_FALSE(code.setOffset(-1));
    EXPECT_EQ(code.getOffset(), 4);
    EXPECT_TRUE(code.setOffset(0));

    EXPECT_TRUE(code.setAddress("1a2B"));
    EXPECT_FALSE(code.setAddress("12G"));
    EXPECT_EQ(code.getAddress(), "1a2B");
    EXPECT_TRUE(code.setAddress(""));
    EXPECT_TRUE(code.setKpAddress("0F3"));
    EXPECT_FALSE(code.setKpAddress("G"));
    EXPECT_EQ(code.getKpAddress(), "0F3");

    // The valid types are 1 to 13 without 5, as the size table further down lists them. A refusal
    // must leave the code untyped.
    for (int t : {0, 5, 14, -1}) {
        EXPECT_FALSE(code.setType(t)) << t;
        EXPECT_FALSE(code.isTypeSet());
    }
}

TEST(CCodi, BitDescriptionsAreAlwaysEight)
{
    CCodi code;
    EXPECT_TRUE(code.setBitDescr(0, "zero"));
    EXPECT_TRUE(code.setBitDescr(7, "seven"));
    EXPECT_FALSE(code.setBitDescr(8, "eight"));
    EXPECT_FALSE(code.setBitDescr(-1, "minus"));
    EXPECT_EQ(code.getBitDescr(7), "seven");
    // An index outside 0 to 7 reads the description of bit 0 instead of failing, so a caller
    // cannot tell a bad index from the answer.
    EXPECT_EQ(code.getBitDescr(9), "zero");
    EXPECT_EQ(code.getBitDescr(-3), "zero");
    // Repeated resets must empty the eight descriptions without adding to them or dropping any.
    for (int round = 0; round < 3; ++round)
        code.reset();
    for (int i = 0; i < CCodi::BitCount; ++i)
        EXPECT_EQ(code.getBitDescr(i), "");
}

TEST(CCodi, ResetRestoresConstructionState)
{
    CCodi code;
    // Each setting gets something other than its construction state, so that reset() has something
    // to undo. A new field in CCodi needs a line here and an expectation below, or a forgotten
    // reset goes unnoticed.
    code.setMemory(CCodi::MemoryRam);
    code.setType(CCodi::TypeSortida);
    code.setAddress("12");
    code.setKpAddress("34");
    code.setId("426");
    code.setDescr("Output");
    code.setDefaultValue("Enabled");
    code.setFill('0', false);
    code.setUserCode(true);
    code.setLowerCase(true);
    code.setOffset(3);
    code.reset();
    EXPECT_EQ(code.getMemory(), 0);
    EXPECT_EQ(code.getType(), 0);
    EXPECT_FALSE(code.isTypeSet());
    EXPECT_EQ(code.getAddress(), "");
    EXPECT_EQ(code.getKpAddress(), "");
    EXPECT_EQ(code.getId(), "");
    EXPECT_EQ(code.getDescr(), "");
    EXPECT_EQ(code.getValue(), "");
    EXPECT_EQ(code.getDefaultValue(), "");
    EXPECT_EQ(code.getFill(), 'F');
    EXPECT_TRUE(code.isFillAtRight());
    EXPECT_FALSE(code.isUserCode());
    EXPECT_FALSE(code.isLowerCase());
    EXPECT_FALSE(code.isModified());
    EXPECT_TRUE(code.isEditable());
    EXPECT_EQ(code.getOffset(), 0);
    // A code without a type still returns its conversion area rather than null, and after a reset
    // all of it must be zero.
    const uint8_t* area = code.valueToBytes();
    for (int i = 0; i < CCodi::ConversionSize; ++i)
        EXPECT_EQ(area[i], 0);
}

TEST(CCodi, SetTypeRenormalisesWithoutMarkingModified)
{
    CCodi code;
    code.setValue("12");
    code.clearModified();
    EXPECT_TRUE(code.setType(CCodi::TypeString));
    // A text type holds 16 characters, so the two typed ones get 14 blanks. The stored text
    // changes, yet this is no edit by the user and the flag stays clear.
    EXPECT_EQ(code.getValue(), "12" + std::string(14, ' '));
    EXPECT_FALSE(code.isModified());
    EXPECT_TRUE(code.isEditable());

    // The padded "12" is neither of the two words this type knows, so it falls back to Disabled.
    // The type also makes the code read-only.
    EXPECT_TRUE(code.setType(CCodi::TypeSortida));
    EXPECT_FALSE(code.isEditable());
    EXPECT_EQ(code.getValue(), "Disabled");
    EXPECT_FALSE(code.isModified());
}

// The first byte holds the kind in the bits of 0x78 and the top three address bits in 0x07; the
// second byte holds the rest. 0x1F 0xFF is kind 0x18, a Nibble4, at 07FF. The highest bit is
// ignored: 0xD3 0x45 is kind 0x50, a decimal in RAM, at 0345. Kind 0x38 lies 0x800 higher, so 0x3B
// 0x10 gives 0310 plus 0800, which is 0B10.
TEST(CCodi, TakesTheDescriptorOfAKeypadAddress)
{
    struct Case {
        uint8_t b0, b1;
        bool result;
        int32_t memory, type;
        const char* address;
    } cases[] = {
        {0x03, 0x45, true, CCodi::MemoryEeprom, CCodi::TypeBitmask, "0345"},
        {0x08, 0x01, true, CCodi::MemoryEeprom, CCodi::TypeDecimal, "0001"},
        {0x10, 0x02, true, CCodi::MemoryEeprom, CCodi::TypeNibble2, "0002"},
        {0x1F, 0xFF, true, CCodi::MemoryEeprom, CCodi::TypeNibble4, "07FF"},
        {0x20, 0x10, true, CCodi::MemoryEeprom, CCodi::TypeNibble6, "0010"},
        {0x28, 0x10, true, CCodi::MemoryEeprom, CCodi::TypeNibble28, "0010"},
        {0x30, 0x10, true, CCodi::MemoryEeprom, CCodi::TypeHoraQuart, "0010"},
        {0x3B, 0x10, true, CCodi::MemoryEeprom, CCodi::TypeBitmask, "0B10"},
        {0x42, 0x2A, true, CCodi::MemoryEeprom, CCodi::TypeString, "12A0"},
        {0x48, 0x01, true, CCodi::MemoryRam, CCodi::TypeBitmask, "0001"},
        {0xD3, 0x45, true, CCodi::MemoryRam, CCodi::TypeDecimal, "0345"},
        {0x58, 0x01, true, CCodi::MemoryRam, CCodi::TypeNibble6, "0001"},
        {0x68, 0x01, true, CCodi::MemoryRam, CCodi::TypeHoraQuart, "0001"},
        // No type: kind 0x60 still switches to RAM, 0x70 and 0x78 change nothing.
        {0x60, 0x00, false, CCodi::MemoryRam, CCodi::TypeNibble8, "ABCD"},
        {0x70, 0x00, false, CCodi::MemoryEeprom, CCodi::TypeNibble8, "ABCD"},
        {0x78, 0x00, false, CCodi::MemoryEeprom, CCodi::TypeNibble8, "ABCD"},
    };
    for (const auto& c : cases) {
        CCodi code;
        // Memory, type and address start out known, so the rows without a type can show what a
        // failed call leaves alone. setType() can change the editable flag, so setEditable(false)
        // has to come after it; the descriptor must then keep that flag.
        code.setMemory(CCodi::MemoryEeprom);
        code.setType(CCodi::TypeNibble8);
        code.setAddress("ABCD");
        code.setEditable(false);
        // The casts to int matter: a uint8_t would be streamed as a character, not as a hex
        // number.
        SCOPED_TRACE(testing::Message() << std::hex << int(c.b0) << " " << int(c.b1));
        EXPECT_EQ(code.setFromDescriptor(c.b0, c.b1), c.result);
        EXPECT_EQ(code.getMemory(), c.memory);
        EXPECT_EQ(code.getType(), c.type);
        EXPECT_EQ(code.getAddress(), c.address);
        EXPECT_FALSE(code.isEditable());
    }
}

TEST(CCodi, DescriptorRenormalisesTheValue)
{
    CCodi code;
    code.setValue("abc");
    code.clearModified();
    // Kind 0x40 is a 16-character text, so the value gains 13 blanks just as it would through
    // setType().
    EXPECT_TRUE(code.setFromDescriptor(0x40, 0x01));
    EXPECT_EQ(code.getValue(), "abc" + std::string(13, ' '));
    EXPECT_FALSE(code.isModified());
}

// How bad input ends depends on the type. A bit mask turns the 2 and the missing places into
// zeros, a decimal with a letter becomes "0", and one bad hex digit discards the whole text, so
// "12G" with a '0' fill gives "0000", not "0012". Texts that are too long lose their right end. An
// empty decimal stays empty, while an empty hex code is filled up.
TEST(CCodi, NormalisesStoredTextsByType)
{
    struct Case {
        int32_t type;
        char fill;
        bool atRight;
        const char* text;
        std::string stored;
    } cases[] = {
        {CCodi::TypeBitmask, 'F', true, "10102", "10100000"},
        {CCodi::TypeBitmask, 'F', true, "1111111111", "11111111"},
        {CCodi::TypeBitmask, 'F', true, "", "00000000"},
        {CCodi::TypeDecimal, 'F', true, "1234", "1234"},
        {CCodi::TypeDecimal, 'F', true, "12a", "0"},
        {CCodi::TypeDecimal, 'F', true, "", ""},
        {CCodi::TypeNibble4, 'F', true, "12", "12FF"},
        {CCodi::TypeNibble4, '0', false, "12", "0012"},
        {CCodi::TypeNibble4, '0', false, "12G", "0000"},
        {CCodi::TypeNibble4, 'F', true, "ab0c", "ab0c"},
        {CCodi::TypeNibble4, 'F', true, "123456", "1234"},
        {CCodi::TypeNibble2, 'F', true, "", "FF"},
        {CCodi::TypeNibble6, 'F', true, "1", "1FFFFF"},
        {CCodi::TypeNibble8, '0', true, "1", "10000000"},
        {CCodi::TypeNibble16, 'F', true, "0123456789abcdef99", "0123456789abcdef"},
        {CCodi::TypeNibble28, 'F', true, "", std::string(28, 'F')},
        {CCodi::TypeNibble2_1N, 'F', true, "1", "1F"},
        {CCodi::TypeString, 'F', true, "abc", "abc" + std::string(13, ' ')},
        {CCodi::TypeString, 'F', true, "0123456789abcdefXYZ", "0123456789abcdef"},
        {CCodi::TypeHoraQuart, 'F', true, "9:15", "9:15"},
        {CCodi::TypeHoraQuart, 'F', true, "12:30:00", "12:30"},
        {CCodi::TypeHoraQuart, 'F', true, "1230", "00:00"},
        {CCodi::TypeHoraQuart, 'F', true, "12:3", "12:3"},
        {CCodi::TypeSortida, 'F', true, "Enabled", "Enabled"},
        {CCodi::TypeSortida, 'F', true, "enabled", "Disabled"},
    };
    for (const auto& c : cases) {
        CCodi code;
        // The fill has to be set before the value, because the stored text is padded with it at
        // once.
        code.setFill(c.fill, c.atRight);
        code.setType(c.type);
        // setValue() returns true even where it has replaced the text, so its result says nothing
        // about whether the text was valid; checkValue() answers that.
        EXPECT_TRUE(code.setValue(c.text));
        EXPECT_EQ(code.getValue(), c.stored) << "type " << c.type << " text " << c.text;
    }

    CCodi untyped;
    untyped.setValue(" any <text> ");
    EXPECT_EQ(untyped.getValue(), " any <text> ");
}

// The leftmost character of a bit mask is bit 0, so "10100000" is 1 + 4 = 0x05. TypeNibble2_1N
// stores one less than the digits say, wrapping within the byte: "10" becomes 0x0F and "00"
// becomes 0xFF.
TEST(CCodi, ConvertsTextToPanelBytes)
{
    struct Case {
        int32_t type;
        const char* text;
        Bytes bytes;
    } cases[] = {
        {CCodi::TypeBitmask, "10100000", {0x05}},
        {CCodi::TypeBitmask, "00000001", {0x80}},
        {CCodi::TypeDecimal, "7", {7}},
        {CCodi::TypeDecimal, "42", {42}},
        {CCodi::TypeDecimal, "255", {255}},
        {CCodi::TypeDecimal, "007", {7}},
        {CCodi::TypeDecimal, "0255", {255}},
        {CCodi::TypeDecimal, "", {0}},
        {CCodi::TypeNibble4, "ab0c", {0xAB, 0x0C}},
        {CCodi::TypeNibble6, "123456", {0x12, 0x34, 0x56}},
        {CCodi::TypeNibble8, "DEADbeef", {0xDE, 0xAD, 0xBE, 0xEF}},
        {CCodi::TypeNibble16, "0011223344556677", {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}},
        {CCodi::TypeNibble28, "0102030405060708090A0B0C0D0E",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {CCodi::TypeNibble2, "7f", {0x7F}},
        {CCodi::TypeNibble2_1N, "01", {0x00}},
        {CCodi::TypeNibble2_1N, "00", {0xFF}},
        {CCodi::TypeNibble2_1N, "10", {0x0F}},
        {CCodi::TypeString, "abc", {'a', 'b', 'c', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}},
        {CCodi::TypeHoraQuart, "9:15", {37}},
        {CCodi::TypeHoraQuart, "09:20", {37}},
        {CCodi::TypeHoraQuart, "10:07", {40}},
        {CCodi::TypeHoraQuart, "10:08", {41}},
        {CCodi::TypeHoraQuart, "10:37", {42}},
        {CCodi::TypeHoraQuart, "10:52", {43}},
        // Minutes 53-59 stay in the same hour.
        {CCodi::TypeHoraQuart, "23:55", {92}},
        {CCodi::TypeHoraQuart, "24:00", {96}},
        {CCodi::TypeHoraQuart, "25:00", {0}},
        {CCodi::TypeHoraQuart, "63:45", {0xFF}},
        {CCodi::TypeHoraQuart, "12:3", {4}},
        {CCodi::TypeHoraQuart, "ab:cd", {0}},
        {CCodi::TypeSortida, "Enabled", {1}},
        {CCodi::TypeSortida, "Disabled", {0}},
    };
    // In the rows above a time is stored as hour * 4 + quarter, with minutes taken to the nearest
    // quarter: 9:15 is 36 + 1 = 37, 10:07 is 40 and 10:08 is 41. From 53 on the quarter is 0, so
    // 23:55 gives 92. Hour 25 gives 0, yet 63:45 gives 252 + 3 = 255. "12:3" has the length of
    // H:MM, so its hour is read as 1 and the result is 4.
    for (const auto& c : cases) {
        CCodi code;
        code.setType(c.type);
        code.setValue(c.text);
        EXPECT_EQ(bytesOf(code), c.bytes) << "type " << c.type << " text " << c.text;
        // The vector is only as long as the type's size, so compareBytes() must not read beyond
        // that size.
        EXPECT_TRUE(code.compareBytes(c.bytes.data())) << "type " << c.type << " text " << c.text;
    }
}

// Reading gives one fixed form, which need not be the form typed: decimals have three digits, hex
// letters are upper case and hours carry no leading zero. A zero byte ends a text and 0xFF becomes
// a blank. For TypeSortida a 2 also reads as Enabled, although writing Enabled gives 1.
TEST(CCodi, ReadsTextFromPanelBytes)
{
    struct Case {
        int32_t type;
        Bytes bytes;
        std::string text;
    } cases[] = {
        {CCodi::TypeBitmask, {0x05}, "10100000"},
        {CCodi::TypeDecimal, {7}, "007"},
        {CCodi::TypeDecimal, {255}, "255"},
        {CCodi::TypeNibble4, {0xAB, 0x0C}, "AB0C"},
        {CCodi::TypeNibble6, {0x01, 0xEF, 0x00}, "01EF00"},
        {CCodi::TypeNibble8, {0xDE, 0xAD, 0xBE, 0xEF}, "DEADBEEF"},
        {CCodi::TypeNibble16, {1, 2, 3, 4, 5, 6, 7, 8}, "0102030405060708"},
        {CCodi::TypeNibble28, Bytes(14, 0xA5), std::string(14, 'x')},
        {CCodi::TypeNibble2, {0x0F}, "0F"},
        {CCodi::TypeNibble2_1N, {0x00}, "01"},
        {CCodi::TypeNibble2_1N, {0xFF}, "00"},
        {CCodi::TypeString, {'A', 'B', 0, 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O'}, "AB"},
        {CCodi::TypeString, {'A', 0xFF, 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 0xFF},
         "A BCDEFGHIJKLMN "},
        {CCodi::TypeHoraQuart, {37}, "9:15"},
        {CCodi::TypeHoraQuart, {40}, "10:00"},
        {CCodi::TypeHoraQuart, {0xFF}, "63:45"},
        {CCodi::TypeHoraQuart, {100}, "25:00"},
        {CCodi::TypeSortida, {2}, "Enabled"},
        {CCodi::TypeSortida, {0}, "Disabled"},
    };
    for (auto& c : cases) {
        // The row holds only 14 placeholder characters. The first seven rounds overwrite them in
        // pairs; from position 14 on, each replace() starts exactly at the end of the string and
        // appends, giving 28 characters. A shorter placeholder would make replace() throw.
        if (c.type == CCodi::TypeNibble28)
            for (int i = 0; i < 14; ++i)
                c.text.replace(static_cast<size_t>(2 * i), 2, "A5");
        // setValueFromBytes() gets a bare pointer and no length, so the row is padded to the full
        // conversion area.
        c.bytes.resize(CCodi::ConversionSize, 0);
        CCodi code;
        code.setType(c.type);
        EXPECT_TRUE(code.setValueFromBytes(c.bytes.data()));
        EXPECT_EQ(code.getValue(), c.text) << "type " << c.type;
    }

    // What the panel's "not set" time reads back as no longer converts to an hour.
    CCodi hour;
    // Byte 100 reads as 25:00, since 100 / 4 is 25, and 25:00 converts to 0. Reading a byte and
    // writing it again therefore does not always return the same byte.
    hour.setType(CCodi::TypeHoraQuart);
    const uint8_t late = 100;
    hour.setValueFromBytes(&late);
    EXPECT_EQ(bytesOf(hour), Bytes{0});
}

TEST(CCodi, RefusesDecimalsThatDoNotFitTheByte)
{
    const std::string thirtyDigits = "1" + std::string(29, '0');
    // The list holds C strings, each copied into text; thirtyDigits has to outlive the loop
    // because its own buffer is in the list.
    for (const std::string text : {"256", "300", "999", "1234", thirtyDigits.c_str()}) {
        CCodi code;
        code.setType(CCodi::TypeDecimal);
        code.setValue(text);
        const std::string stored = code.getValue();
        EXPECT_EQ(code.valueToBytes(), nullptr) << text;
        // 44 is 300 - 256, the byte a conversion that simply wrapped would produce for "300". The
        // comparison must fail rather than match it.
        const uint8_t lowBits[] = {44};
        EXPECT_FALSE(code.compareBytes(lowBits)) << text;
        // Even a refused conversion cuts the stored text to 28 characters. The short numbers are
        // unchanged; the one of 30 digits loses two.
        EXPECT_EQ(code.getValue(), stored.substr(0, 28)) << text;
    }
    // 30 digits are cut to 28 on conversion; leading zeros keep a small number.
    CCodi zeros;
    zeros.setType(CCodi::TypeDecimal);
    // The text is 27 zeros and "300", 30 digits. The cut removes the last two, leaving 27 zeros
    // and "3", so the byte is 3 and the stored value has changed with it.
    zeros.setValue(std::string(27, '0') + "300");
    EXPECT_EQ(bytesOf(zeros), Bytes{3});
    EXPECT_EQ(zeros.getValue(), std::string(27, '0') + "3");
}

TEST(CCodi, ConversionCutsLongValuesTo28Characters)
{
    CCodi code;
    code.setValue(std::string(40, '1'));
    code.clearModified();
    code.setType(CCodi::TypeBitmask);
    code.setValue(std::string(40, '1'));
    EXPECT_EQ(code.getValue(), "11111111");

    // Without a type setValue() keeps all 40 characters, and the cut comes only with
    // valueToBytes(). A call that looks like a plain read thus shortens the value, though without
    // marking it modified.
    CCodi untyped;
    untyped.setValue(std::string(40, 'x'));
    untyped.clearModified();
    const uint8_t* bytes = untyped.valueToBytes();
    EXPECT_EQ(untyped.getValue(), std::string(28, 'x'));
    EXPECT_FALSE(untyped.isModified());
    for (int i = 0; i < CCodi::ConversionSize; ++i)
        EXPECT_EQ(bytes[i], 0);
}

// The two calls treat an untyped code differently: reading bytes is refused and keeps the text,
// while comparing answers true whatever the bytes are. A true from compareBytes() means a match
// only once a type is set.
TEST(CCodi, BytesConversionNeedsAType)
{
    CCodi code;
    code.setValue("keep");
    const uint8_t bytes[CCodi::ConversionSize] = {1, 2, 3};
    EXPECT_FALSE(code.setValueFromBytes(bytes));
    EXPECT_EQ(code.getValue(), "keep");
    // Without a conversion anything compares equal.
    EXPECT_TRUE(code.compareBytes(bytes));
    EXPECT_EQ(code.updateSize(), 0);
    EXPECT_EQ(code.getTextLength(), 0);
}

TEST(CCodi, CompareLooksOnlyAtTheValueSize)
{
    CCodi code;
    code.setType(CCodi::TypeNibble4);
    code.setValue("1234");
    // A Nibble4 is two bytes long, so the 0x99 bytes lie past the value and must not count.
    const uint8_t same[] = {0x12, 0x34, 0x99, 0x99};
    const uint8_t other[] = {0x12, 0x35, 0x00, 0x00};
    EXPECT_TRUE(code.compareBytes(same));
    EXPECT_FALSE(code.compareBytes(other));
    EXPECT_EQ(code.getSize(), 2);
}

// A text is the same when a Send of what the panel holds would write what a
// Send of the value writes: a zero ends it, 0xFF reads as a blank, blanks pad
// it, and a lower-case code takes either case.
TEST(CCodi, TextsCompareEqualUpToTheFormsThePanelKeepsThemIn)
{
    // Builds a full conversion area with the text at its front. std::copy does not check the room,
    // so the text must not be longer than ConversionSize.
    auto bytes = [](const std::string& text, uint8_t fill) {
        std::vector<uint8_t> b(CCodi::ConversionSize, fill);
        std::copy(text.begin(), text.end(), b.begin());
        return b;
    };
    const std::string pad13(13, ' ');
    // The zero right after "abc" ends the text, so the 'x' two places further on must make no
    // difference.
    std::vector<uint8_t> zeroThenMore = bytes("abc", 0);
    zeroThenMore[5] = 'x';
    struct Case {
        const char* name;
        bool lowerCase;
        std::string value;
        std::vector<uint8_t> panel;
        bool equal;
    };
    const Case cases[] = {
        {"zero-ended, as received", false, "abc", bytes("abc", 0), true},
        {"zero-ended, value padded", false, "abc" + pad13, bytes("abc", 0), true},
        {"space-filled, value as received from a zero end", false, "abc", bytes("abc", ' '), true},
        {"0xFF-filled", false, "abc" + pad13, bytes("abc", 0xFF), true},
        {"bytes after the zero end", false, "abc", zeroThenMore, true},
        {"longer text", false, "abc", bytes("abcd", 0), false},
        {"shorter text", false, "abc" + pad13, bytes("ab", 0), false},
        {"other case", false, "abc" + pad13, bytes("ABC", ' '), false},
        {"other case, lower-case code", true, "abc" + pad13, bytes("ABC", 0xFF), true},
        {"other text", true, "abc" + pad13, bytes("ABD", 0xFF), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCodi code;
        code.setType(CCodi::TypeString);
        code.setLowerCase(c.lowerCase);
        // The value is loaded from bytes because setValue() would pad "abc" to 16 characters at
        // once, and the unpadded rows would never be tested. The assertion after it makes sure the
        // intended form is stored.
        code.setValueFromBytes(bytes(c.value, 0).data());
        ASSERT_EQ(code.getValue(), c.value);
        EXPECT_EQ(code.compareBytes(c.panel.data()), c.equal);
    }
}

// Bytes a Send would not write still hold the value when they read back as it.
TEST(CCodi, BytesThatReadBackAsTheValueCompareEqual)
{
    // Either direction is enough for a match. 2 is not what Enabled is written as, but it reads
    // back as Enabled; 100 reads back as 25:00 although that text is written as 0. "09:15" matches
    // the other way round: it is written as 37, while 37 reads back as "9:15". 104 is 26:00 and
    // matches neither way.
    struct Case {
        int32_t type;
        std::string value;
        uint8_t panel;
        bool equal;
    } cases[] = {
        {CCodi::TypeSortida, "Enabled", 2, true},
        {CCodi::TypeSortida, "Enabled", 0, false},
        {CCodi::TypeSortida, "Disabled", 1, false},
        {CCodi::TypeHoraQuart, "25:00", 100, true},
        {CCodi::TypeHoraQuart, "25:00", 104, false},
        {CCodi::TypeHoraQuart, "09:15", 37, true},
        {CCodi::TypeHoraQuart, "9:15", 38, false},
    };
    for (const Case& c : cases) {
        CCodi code;
        code.setType(c.type);
        code.setValue(c.value);
        EXPECT_EQ(code.compareBytes(&c.panel), c.equal) << c.value << " against " << int(c.panel);
    }
}

TEST(CCodi, SizesAndTextLengthsPerType)
{
    // Types stand here as plain numbers, so giving a number to a type of another size would show.
    // The hex types use two characters a byte, for instance 14 bytes and 28 characters for type 6,
    // the longest text of all.
    struct Case { int32_t type; int32_t size; int32_t length; } cases[] = {
        {1, 1, 8}, {2, 1, 3}, {3, 2, 4}, {4, 3, 6}, {6, 14, 28}, {7, 16, 16},
        {8, 1, 5}, {9, 1, 2}, {10, 4, 8}, {11, 1, 11}, {12, 1, 2}, {13, 8, 16},
    };
    for (const auto& c : cases) {
        CCodi code;
        code.setType(c.type);
        EXPECT_EQ(code.updateSize(), c.size) << c.type;
        EXPECT_EQ(code.getTextLength(), c.length) << c.type;
    }
}

TEST(CCodi, ModifiedFlagFollowsStoredTextChanges)
{
    CCodi code;
    // The type is set before the first value because normalising changes the stored text, and the
    // flag compares stored texts.
    code.setType(CCodi::TypeNibble2);
    code.setValue("AB");
    EXPECT_TRUE(code.isModified());
    code.clearModified();
    code.setValue("AB");
    EXPECT_FALSE(code.isModified());
    // "ab" is another text: letter case counts.
    code.setValue("ab");
    EXPECT_TRUE(code.isModified());

    // Bytes equal to the stored value leave the flag alone.
    code.setValue("AB");
    code.clearModified();
    // 0xAB reads back in upper case as "AB", exactly the text stored just above.
    const uint8_t same = 0xAB;
    EXPECT_TRUE(code.setValueFromBytes(&same));
    EXPECT_FALSE(code.isModified());
}

TEST(CCodi, LowerCaseCodesHoldLowerCaseValues)
{
    CCodi code;
    code.setType(CCodi::TypeString);
    code.setValue("Zone ONE");
    code.clearModified();
    // Switching to lower case rewrites the value already stored, and like setType() it does not
    // count as an edit.
    EXPECT_TRUE(code.setLowerCase(true));
    EXPECT_EQ(code.getValue(), "zone one" + std::string(8, ' '));
    EXPECT_FALSE(code.isModified());
    // Compared before lower-casing, so a case-only edit still counts.
    code.setValue("ZONE ONE");
    EXPECT_TRUE(code.isModified());
    // The stored text ends up just as it was before the edit, yet the flag is set. A set flag
    // therefore does not prove that the text differs.
    EXPECT_EQ(code.getValue(), "zone one" + std::string(8, ' '));
}

TEST(CCodi, DefaultValueIsNormalisedAndRestorable)
{
    CCodi code;
    code.setType(CCodi::TypeNibble4);
    // The fill applies to the default as well: two digits in a four-digit code become "12FF".
    EXPECT_TRUE(code.setDefaultValue("12"));
    EXPECT_EQ(code.getDefaultValue(), "12FF");
    code.clearModified();

    // Restoring an unchanged value is no edit.
    EXPECT_TRUE(code.resetToDefault());
    EXPECT_FALSE(code.isModified());

    // Restoring a changed value is an edit the installation has to save.
    code.setValue("9999");
    code.clearModified();
    EXPECT_TRUE(code.resetToDefault());
    EXPECT_EQ(code.getValue(), "12FF");
    EXPECT_TRUE(code.isModified());

    // A type given after the default normalises the value and the default
    // alike, and so does the lower case of an lstring.
    CCodi late;
    // setDefaultValue() also puts the default into the value, which is why getValue() has a text
    // here without any setValue(). Both are kept untyped until setType() fits them to the two
    // digits.
    late.setDefaultValue("7");
    late.setType(CCodi::TypeNibble2);
    EXPECT_EQ(late.getValue(), "7F");
    EXPECT_EQ(late.getDefaultValue(), "7F");
    CCodi name;
    name.setDefaultValue("Hall");
    name.setLowerCase(true);
    name.setType(CCodi::TypeString);
    EXPECT_EQ(name.getDefaultValue(), "hall" + std::string(12, ' '));
    EXPECT_EQ(name.getDefaultValue(), name.getValue());
    // The panel's descriptor retypes the default too.
    CCodi resolved;
    resolved.setDefaultValue("5");
    // Kind 0x10 is a Nibble2, so "5" is filled to "5F".
    ASSERT_TRUE(resolved.setFromDescriptor(0x10, 0x20));
    EXPECT_EQ(resolved.getDefaultValue(), "5F");
}

// A text is accepted when its bytes read back as the same value, leaving aside forms that belong
// to the type such as fill, leading zeros or padding. 09:20 is stored as 37 and comes back as
// 9:15, so it is refused; 25:00 is stored as 0 and is refused too. 63:45 passes because 255 reads
// back as 63:45. A text with 0xFF fails because that byte comes back as a blank.
TEST(CCodi, AcceptsOnlyValuesItsPanelBytesHoldAsTyped)
{
    const std::string hexOnly = "hexadecimal digits 0-9 A-F only";
    const std::string number = "a number from 0 to 255";
    const std::string time = "a time of day H:MM from 0:00 to 24:45, minutes 00, 15, 30 or 45";
    struct Case {
        int32_t type;
        std::string text;
        // Empty when the value is taken.
        std::string refusal;
        // The defaults let a row name fill, side and letter case only where they matter.
        char fill = 'F';
        bool fillAtRight = true;
        bool lowerCase = false;
    } cases[] = {
        // Hexadecimal codes: the fill the model gives and either letter case
        // are the type's own; anything else would reach the panel as another
        // value.
        {CCodi::TypeNibble4, "12G4", hexOnly},
        {CCodi::TypeNibble4, "1234", ""},
        {CCodi::TypeNibble4, "12", ""},
        {CCodi::TypeNibble4, "12", "", '0', false},
        {CCodi::TypeNibble4, "ab0c", ""},
        {CCodi::TypeNibble4, "", ""},
        {CCodi::TypeNibble4, "12345", "at most 4 hexadecimal digits 0-9 A-F"},
        {CCodi::TypeNibble6, "12345Z", hexOnly},
        {CCodi::TypeNibble6, "12345A", ""},
        {CCodi::TypeNibble8, "1.2.3.4", hexOnly},
        {CCodi::TypeNibble8, "01020304", ""},
        {CCodi::TypeNibble16, "+34 600", hexOnly},
        {CCodi::TypeNibble16, "34600", ""},
        {CCodi::TypeNibble28, "+34 600 123", hexOnly},
        {CCodi::TypeNibble28, "34600123", ""},
        {CCodi::TypeNibble2, "1G", hexOnly},
        {CCodi::TypeNibble2, "A", ""},
        {CCodi::TypeNibble2_1N, "00", ""},
        {CCodi::TypeNibble2_1N, "0x", hexOnly},
        // Decimal codes: leading zeros are the type's own, a blank is not.
        {CCodi::TypeDecimal, " 45", number},
        {CCodi::TypeDecimal, "45 ", number},
        {CCodi::TypeDecimal, "", ""},
        {CCodi::TypeDecimal, "4a", number},
        {CCodi::TypeDecimal, "256", number},
        {CCodi::TypeDecimal, "45", ""},
        {CCodi::TypeDecimal, "045", ""},
        {CCodi::TypeDecimal, "0255", ""},
        {CCodi::TypeDecimal, "0", ""},
        // Quarter hours: only what reads back as the same time.
        {CCodi::TypeHoraQuart, "25:99", time},
        {CCodi::TypeHoraQuart, "25:00", time},
        {CCodi::TypeHoraQuart, "09:20", time},
        {CCodi::TypeHoraQuart, "12:3", time},
        {CCodi::TypeHoraQuart, "1215", time},
        {CCodi::TypeHoraQuart, "9.15", time},
        {CCodi::TypeHoraQuart, "", time},
        {CCodi::TypeHoraQuart, "9:15", ""},
        {CCodi::TypeHoraQuart, "09:15", ""},
        {CCodi::TypeHoraQuart, "0:00", ""},
        {CCodi::TypeHoraQuart, "24:45", ""},
        {CCodi::TypeHoraQuart, "63:45", ""},
        // Bit masks: the missing bits are the type's zeros.
        {CCodi::TypeBitmask, "10100001", ""},
        {CCodi::TypeBitmask, "101", ""},
        {CCodi::TypeBitmask, "10102", "at most 8 binary digits 0 or 1"},
        {CCodi::TypeBitmask, "111111111", "at most 8 binary digits 0 or 1"},
        // Texts: padding and the lower case of an lstring are the type's own.
        {CCodi::TypeString, "Front door", ""},
        {CCodi::TypeString, "Front Door", "", 'F', true, true},
        {CCodi::TypeString, std::string(16, 'x'), ""},
        {CCodi::TypeString, std::string(17, 'x'), "at most 16 characters"},
        {CCodi::TypeString, "Hall\xFF", "at most 16 characters, none of them \xFF"},
        {CCodi::TypeSortida, "Enabled", ""},
        {CCodi::TypeSortida, "Disabled", ""},
        {CCodi::TypeSortida, "enabled", "Enabled or Disabled"},
    };
    for (const Case& c : cases) {
        CCodi code;
        code.setKpAddress("0001");
        code.setFill(c.fill, c.fillAtRight);
        code.setLowerCase(c.lowerCase);
        code.setType(c.type);
        // checkValue() judges the text handed to it, not the stored one. "keep" is no valid value
        // for most of these types and must not influence the result.
        code.setValue("keep");
        std::string error;
        const bool taken = code.checkValue(c.text, error);
        const std::string where = "type " + std::to_string(c.type) + " text '" + c.text + "'";
        if (c.refusal.empty()) {
            EXPECT_TRUE(taken) << where << ": " << error;
            // An accepted text must leave the message empty, so a caller can show it without
            // looking at the result first.
            EXPECT_EQ(error, "") << where;
        } else {
            EXPECT_FALSE(taken) << where;
            // The whole message is compared, including the typed text as it was given, before any
            // filling or cutting, and the keypad address as the code's name.
            EXPECT_EQ(error, "Value " + c.text + " of code 0001 is not valid: " + c.refusal) << where;
        }
    }

    // A code without a type has no panel form to compare with; a code
    // without a keypad address is named by its description.
    CCodi untyped;
    std::string error;
    EXPECT_TRUE(untyped.checkValue("anything", error));
    // No keypad address is set here, so the message has to fall back to the description, "Phone".
    CCodi column;
    column.setDescr("Phone");
    column.setType(CCodi::TypeNibble16);
    EXPECT_FALSE(column.checkValue("+34", error));
    EXPECT_EQ(error, "Value +34 of code Phone is not valid: " + hexOnly);
}

TEST(CCodi, EveryDefaultOfTheSampleModelsIsAValidValue)
{
    // What a model itself gives a code must never be refused when it is sent.
    for (const char* file : {"KX100-1.xml", "KX100-2.xml", "KXE8-1.xml"}) {
        CModel model;
        // The assertion ends the whole test at the first model that does not load, so later files
        // are not tried.
        ASSERT_TRUE(model.loadFile(std::string(KESTRIN_DATA) + "/models/" + file)) << file;
        for (int i = 0; i < model.getCodeCount(); ++i) {
            const CCodi* code = model.getCode(i);
            std::string error;
            // checkValue() is called through a pointer to const, so checking a code cannot alter
            // the value about to be compared with its default.
            EXPECT_TRUE(code->checkValue(code->getValue(), error)) << file << ": " << error;
            // A freshly loaded model must hold its defaults as current values, both normalised
            // alike.
            EXPECT_EQ(code->getValue(), code->getDefaultValue()) << file << " code " << code->getId();
        }
    }
}
