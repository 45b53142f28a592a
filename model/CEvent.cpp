/*
 * Decodes stored log records into the text and number fields of one event. Each decoder first
 * copies its input into a fixed-width scratch record, so the field reads need no length checks.
 * Compact and Contact ID records both end up as a four-character code passed to setContactId(),
 * which derives qualifier, description and kind; phone calls set their code and kind directly. The
 * two longer layouts share decodeExtendedTail() for line, number, date and time. The type text is
 * worked out only when it is asked for.
 */
#include "model/CEvent.h"

#include "model/Helpers.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr std::uint8_t EmptyCell = 0xFF;
// Two digits per byte, so the number fills bytes 2 to 7 and ends with the basic record.
constexpr int PhoneNumberDigits = 12;
constexpr const char* NoTime = "--:--:--";
constexpr const char* NoDate = "--/--/--";

// Contact ID code of each event index of a compact memory record: the hundreds
// digit in the low nibble of the first byte, tens and units as BCD in the
// second. Indexes past the last code read as code 000.
constexpr std::uint8_t memoryEventCodes[][2] = {
    {1, 0x00}, {1, 0x10}, {1, 0x11}, {1, 0x12}, {1, 0x13},
    {1, 0x14}, {1, 0x15}, {1, 0x18}, {1, 0x20}, {1, 0x21},
    {1, 0x22}, {1, 0x30}, {1, 0x31}, {1, 0x32}, {1, 0x33},
    {1, 0x34}, {1, 0x35}, {1, 0x36}, {1, 0x37}, {1, 0x38},
    {1, 0x40}, {1, 0x41}, {1, 0x42}, {1, 0x43}, {1, 0x45},
    {1, 0x51}, {1, 0x52}, {1, 0x53}, {1, 0x54}, {1, 0x55},
    {1, 0x57}, {1, 0x58}, {1, 0x59}, {1, 0x61}, {2, 0x01},
    {2, 0x02}, {2, 0x03}, {2, 0x04}, {2, 0x05}, {2, 0x06},
    {3, 0x00}, {3, 0x01}, {3, 0x02}, {3, 0x05}, {3, 0x06},
    {3, 0x09}, {3, 0x20}, {3, 0x21}, {3, 0x22}, {3, 0x33},
    {3, 0x34}, {3, 0x35}, {3, 0x36}, {3, 0x40}, {3, 0x88},
    {3, 0x51}, {3, 0x81}, {3, 0x84}, {3, 0x73}, {3, 0x80},
    {3, 0x83}, {4, 0x02}, {4, 0x01}, {4, 0x03}, {4, 0x06},
    {4, 0x07}, {4, 0x08}, {4, 0x09}, {4, 0x12}, {4, 0x21},
    {4, 0x22}, {5, 0x21}, {5, 0x22}, {5, 0x23}, {5, 0x30},
    {5, 0x50}, {5, 0x51}, {5, 0x52}, {5, 0x70}, {5, 0x71},
    {5, 0x72}, {5, 0x73}, {6, 0x01}, {6, 0x02}, {6, 0x03},
    {6, 0x04}, {6, 0x06}, {6, 0x07}, {6, 0x25}, {6, 0x30},
    {7, 0x00}, {3, 0x54}, {3, 0x07}, {6, 0x26}, {7, 0x01},
    {3, 0x44}, {3, 0x52}, {6, 0x10}, {6, 0x29},
    {0, 0x00}, {0, 0x00}, {0, 0x00}, {0, 0x00}, {0, 0x00},
    {0, 0x00}, {0, 0x00}, {0, 0x00}, {0, 0x00}, {0, 0x00},
    {0, 0x00}, {0, 0x00}, {0, 0x00},
};
// The last row doubles as the fallback for indexes 112 to 127, which the seven index bits can
// still express, so it has to stay code 000. Rows are found by position: inserting one in the
// middle would change the meaning of all later indexes.
constexpr std::size_t MemoryEventCodeCount = sizeof memoryEventCodes / sizeof memoryEventCodes[0];
static_assert(MemoryEventCodeCount == 112, "one row per event index up to 111");

// A record of the decoder's width: what the panel gave, then erased cells.
std::array<std::uint8_t, CEvent::ExtendedRecordWidth> scratchRecord(const std::uint8_t* bytes,
                                                                     std::size_t length,
                                                                     std::size_t width)
{
    // Always 15 bytes, whatever the width asked for, so width must not exceed that. Input beyond
    // width is cut off, and a null pointer gives a fully erased record.
    std::array<std::uint8_t, CEvent::ExtendedRecordWidth> record;
    record.fill(EmptyCell);
    if (bytes != nullptr)
        std::copy_n(bytes, std::min(length, width), record.begin());
    return record;
}

std::string formatTime(int hour, int minute, int second)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    return text;
}

std::string formatDate(int day, int month, int year)
{
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%d", day, month, year);
    return text;
}

// Writes the high digit of each byte first: 0x12 and 0x34 give "1234". The low digits are passed
// as whole bytes, so hexDigit() has to look at the low four bits only.
std::string hexPair(std::uint8_t a, std::uint8_t b)
{
    return {hexDigit(a >> 4), hexDigit(a), hexDigit(b >> 4), hexDigit(b)};
}

// Uses only the high four bits; an unlisted channel adds nothing to the call text.
const char* channelText(std::uint8_t b)
{
    switch (b & 0xF0) {
    case 0x00: return "-PSTN AUDIO";
    case 0x10: return "-PSTN DATA";
    case 0x20: return "-GSM AUDIO";
    case 0x30: return "-GSM DATA";
    case 0x40: return "-GSM FAX";
    case 0x50: return "-GSM SMS";
    default: return "";
    }
}

// Masking with 7 keeps the index inside the eight entries and leaves out bit 3, which holds the
// call direction.
const char* resultText(std::uint8_t b)
{
    static const char* const results[8] = {"-INI", "-OK", "-BUSY", "-FAIL", "-REJECT", "", "", ""};
    return results[b & 0x07];
}

}  // namespace

// Byte 0 holds the qualifier in its top bit and the table index in the rest. 0x81 means new event,
// index 1, and gives "1110"; 0x01 is the restore of the same event and gives "3110".
bool CEvent::decodeMemoryRecord(const std::uint8_t* bytes, std::size_t length)
{
    const auto r = scratchRecord(bytes, length, RecordWidth);
    // Tested before any field is written, so an empty slot leaves the event as it was. A null or
    // zero-length input ends here too, because its scratch record is all 0xFF.
    if (r[0] == EmptyCell)
        return false;

    recordFormat_ = RecordCompact;
    int qualifier = r[0] >> 7;
    std::size_t index = r[0] & 0x7F;
    const std::uint8_t* code = index < MemoryEventCodeCount ? memoryEventCodes[index] : memoryEventCodes[MemoryEventCodeCount - 1];
    // A restore is reported with qualifier digit 3.
    std::string contactId{qualifier ? '1' : '3', hexDigit(code[0]), hexDigit(code[1] >> 4), hexDigit(code[1])};
    setContactId(contactId);

    // Stored zones count from 0 in six bits, so 0x00 is zone 1 and 0x3F is zone 64. The 0xFF test
    // has to precede the mask, which would otherwise turn "no zone" into 64.
    zone_ = r[1] == EmptyCell ? 0 : (r[1] & 0x3F) + 1;
    time_ = formatTime(r[2] & 0x1F, r[3] & 0x3F, r[4] & 0x3F);
    date_ = formatDate(r[5] & 0x1F, r[6] & 0x0F, r[7] + 2000);
    // Byte 6 is shared: 0x2C holds month 12 in the low half and area 2 + 1 = 3 in the high half.
    area_ = (r[6] >> 4) + 1;
    return true;
}

// Area and zone are decimal digits packed two to a byte. Byte 5 of 0x12 is area 12; byte 6 of 0x04
// followed by a high digit of 5 in byte 7 is zone 45. Unlike the compact layout, nothing is added
// to either, and an erased record is not rejected.
bool CEvent::decodeContactId(const std::uint8_t* bytes, std::size_t length, bool extended)
{
    const auto r = scratchRecord(bytes, length, extended ? ExtendedRecordWidth : RecordWidth);
    recordFormat_ = extended ? RecordContactIdExtended : RecordContactId;
    account_ = hexPair(r[0], r[1]);
    setContactId(hexPair(r[3], r[4]));
    area_ = 10 * (r[5] >> 4) + (r[5] & 0x0F);
    zone_ = 100 * (r[6] >> 4) + 10 * (r[6] & 0x0F) + (r[7] >> 4);
    decodeExtendedTail(r.data(), extended);
    return true;
}

bool CEvent::decodePhoneCall(const std::uint8_t* bytes, std::size_t length, bool extended)
{
    const auto r = scratchRecord(bytes, length, extended ? ExtendedRecordWidth : RecordWidth);
    // Kind and code are set here and not through setContactId(), which would take the kind from
    // the table.
    kind_ = EventPhoneCall;
    contactId_ = "1900";
    typeText_ = "PhoneCall";
    recordFormat_ = extended ? RecordContactIdExtended : RecordContactId;

    // One byte gives all three parts of the text: 0x39 has bit 3 set, channel 0x30 and result 1,
    // and reads "Incoming-GSM DATA-OK".
    phoneCallText_ = (r[1] & 0x08) ? "Incoming" : "Outgoing";
    phoneCallText_ += channelText(r[1]);
    phoneCallText_ += resultText(r[1]);

    // One more than the digits, for the terminating zero.
    char digits[PhoneNumberDigits + 1];
    bcdToText(&r[2], digits, PhoneNumberDigits);
    phoneNumber_ = digits;
    zone_ = stringToInt(phoneNumber_);
    decodeExtendedTail(r.data(), extended);
    return true;
}

// Reads up to byte 14, so it needs the full-width scratch record. Without a tail, date and time
// become placeholders, while line and number keep their earlier values.
void CEvent::decodeExtendedTail(const std::uint8_t* r, bool extended)
{
    if (!extended) {
        time_ = NoTime;
        date_ = NoDate;
        return;
    }
    line_ = r[8] >> 4;
    number_ = r[8] & 0x0F;
    date_ = formatDate(r[9], r[10], r[11] + 2000);
    time_ = formatTime(r[12], r[13], r[14]);
}

// Only a leading '1' counts as a new event; any other first character is stored as a restore.
// "3110" gives qualifier 0 and looks up code 110.
bool CEvent::setContactId(const std::string& text)
{
    if (text.size() != 4)
        return false;
    contactId_ = text;
    qualifier_ = text[0] == '1' ? 1 : 0;
    int code = 100 * hexDigitValue(text[1]) + 10 * hexDigitValue(text[2]) + hexDigitValue(text[3]);
    const ContactIdEntry& entry = findContactId(code);
    descr_ = entry.description;
    kind_ = entry.kind;
    return true;
}

// These store the value unchecked and leave the other fields alone, so a changed zone or time does
// not affect the code, kind or record format.
bool CEvent::setTime(const std::string& text) { time_ = text; return true; }
bool CEvent::setDate(const std::string& text) { date_ = text; return true; }
bool CEvent::setAccount(const std::string& text) { account_ = text; return true; }
bool CEvent::setPhoneCallText(const std::string& text) { phoneCallText_ = text; return true; }
bool CEvent::setZone(int zone) { zone_ = zone; return true; }
bool CEvent::setArea(int area) { area_ = area; return true; }
bool CEvent::setLine(int line) { line_ = line; return true; }
bool CEvent::setNumber(int number) { number_ = number; return true; }

// The rows follow the kind values from EventAlarm to EventTest, so the two orders must stay in
// step. The text is rebuilt on each call from the current kind and qualifier: a bypass with
// qualifier 0 reads "Restore". The result refers to the member, so a later call can change it.
const std::string& CEvent::getTypeText()
{
    // New event / restore, by event kind; other kinds keep their text.
    static const char* const texts[][2] = {
        {"Alarm", "Restore"},
        {"Supervisory", "Supervisory (rest.)"},
        {"Failure", "Restore"},
        {"Disarming", "Arming"},
        {"Bypass", "Restore"},
        {"Test", "Test (rest.)"},
    };
    if (kind_ >= EventAlarm && kind_ <= EventTest)
        typeText_ = texts[kind_ - EventAlarm][qualifier_ == 1 ? 0 : 1];
    return typeText_;
}
