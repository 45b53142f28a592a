/*
 * Checks the Contact ID table against a separately listed copy, then decodes event records byte by
 * byte. An event can come from a compact memory record, a Contact ID record with or without a
 * tail, a phone call record or a four-character code from a file; each path settles the code, and
 * the description, kind and type text follow from it. Codes missing from the table end at its last
 * row, which the lookup relies on as fallback. Records shorter than the decoder's width are read
 * as if filled up with 0xFF.
 */
#include "model/CEvent.h"

#include "tests/model/EventCodeRows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The listed row of a code; the last row for a code the list lacks.
const EventCodeRows::ContactIdRow& listedRow(int code)
{
    // The fallback row is left out of the search and returned when nothing else matches, so the
    // list must hold at least one row.
    const auto* last = std::end(EventCodeRows::contactId) - 1;
    for (const auto* row = std::begin(EventCodeRows::contactId); row != last; ++row)
        if (row->code == code)
            return *row;
    return *last;
}

}  // namespace

TEST(ContactIdTable, HoldsEveryCodeOnceWithItsKindAndEndsInTheFallbackRow)
{
    std::set<int> codes;
    std::map<int, int> perKind;
    // The last row is left out because it is the fallback, checked on its own below.
    for (int i = 0; i < ContactIdTableSize - 1; ++i) {
        const ContactIdEntry& row = contactIdTable[i];
        // The second member of the insert result is false for a code already present, which
        // exposes duplicates.
        EXPECT_TRUE(codes.insert(row.code).second) << row.code;
        ++perKind[row.kind];
        // The first matching range wins. Codes 306 and 313 are the exceptions in the 300s: they
        // count as supervisory, not as failures.
        int expected = row.code < 200   ? EventAlarm
                       : row.code < 300 ? EventSupervisory
                       : row.code < 400 ? ((row.code == 306 || row.code == 313) ? EventSupervisory : EventFailure)
                       : row.code < 500 ? EventOnOff
                       : row.code < 600 ? EventBypass
                       : row.code < 800 ? EventTest
                                        : EventPhoneCall;
        EXPECT_EQ(row.kind, expected) << row.code;
    }
    EXPECT_EQ(codes.size(), 228u);
    const ContactIdEntry& last = contactIdTable[ContactIdTableSize - 1];
    EXPECT_EQ(last.code, 0);
    EXPECT_STREQ(last.description, "No description found");
    ++perKind[last.kind];
    // The fallback row is counted too, so the kinds add up to 228 + 1 = 229.
    EXPECT_EQ(perKind, (std::map<int, int>{{1, 50}, {2, 9}, {3, 64}, {4, 48}, {5, 22}, {6, 35}, {7, 1}}));

    // The space after \x96 ends the hex escape. Without it the A of Access would be read as a
    // further hex digit.
    EXPECT_STREQ(findContactId(124).description, "Duress \x96 Access granted");
    EXPECT_STREQ(findContactId(434).description, "Access DSM shunt");
    EXPECT_STREQ(findContactId(340).description, "No description found");
    EXPECT_EQ(findContactId(0).kind, EventAlarm);
}

TEST(ContactIdTable, EveryRowHoldsTheListedCodeTextAndKind)
{
    // The sizes must match before the loop starts, since one index runs through both tables and
    // could pass the end of the shorter one.
    ASSERT_EQ(ContactIdTableSize, static_cast<int>(std::size(EventCodeRows::contactId)));
    for (int i = 0; i < ContactIdTableSize; ++i) {
        const EventCodeRows::ContactIdRow& listed = EventCodeRows::contactId[i];
        EXPECT_EQ(contactIdTable[i].code, listed.code) << "row " << i;
        EXPECT_STREQ(contactIdTable[i].description, listed.description) << "row " << i;
        EXPECT_EQ(contactIdTable[i].kind, listed.kind) << "row " << i;
    }
}

TEST(CEvent, EveryCompactEventIndexReadsItsListedCode)
{
    // The index takes the low seven bits of the first byte, hence 128 values. Those past the end
    // of the list are expected to read as code 0.
    for (int index = 0; index < 128; ++index) {
        const int code = index < static_cast<int>(std::size(EventCodeRows::compactCodes))
                             ? EventCodeRows::compactCodes[index]
                             : 0;
        char contactId[8];
        // The leading 3 marks a restore and the code is padded to three digits, so code 0 becomes
        // "3000".
        std::snprintf(contactId, sizeof contactId, "3%03d", code);
        // A restore, so that no index makes the empty-record byte 0xFF.
        const Bytes record{static_cast<std::uint8_t>(index), 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
        CEvent e;
        ASSERT_TRUE(e.decodeMemoryRecord(record.data(), record.size())) << index;
        EXPECT_EQ(e.getContactId(), contactId) << "index " << index;
        EXPECT_EQ(e.getDescr(), listedRow(code).description) << "index " << index;
    }
}

TEST(CEvent, DecodesCompactMemoryRecords)
{
    // Worked through for the first row: 0x81 has the top bit set for a new event and index 1 for
    // code 110. Zone is 0x04 + 1 = 5, then hour 12, minute 30, second 0 and day 15. In 0x23 the
    // high nibble plus one is area 3 and the low nibble is month 3. The year counts from 2000. In
    // the fourth row a zone byte of 0xFF gives 0, not 256.
    struct Case {
        Bytes record;
        const char* contactId;
        const char* descr;
        const char* typeText;
        int zone;
        int area;
        const char* time;
        const char* date;
    } cases[] = {
        {{0x81, 0x04, 0x0C, 0x1E, 0x00, 0x0F, 0x23, 0x09}, "1110", "Fire", "Alarm", 5, 3, "12:30:00", "15/03/2009"},
        {{0x01, 0x04, 0x0C, 0x1E, 0x00, 0x0F, 0x23, 0x09}, "3110", "Fire", "Restore", 5, 3, "12:30:00", "15/03/2009"},
        // Index 62 is code 401; the user number takes the low six bits plus one.
        {{0xBE, 0xC2, 0xF7, 0xFB, 0x3B, 0x1F, 0xFC, 0x18}, "1401", "O/C by user", "Disarming", 3, 16, "23:59:59", "31/12/2024"},
        // Indexes without a code (99 and up) read as code 000.
        {{0xE3, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, "1000", "No description found", "Alarm", 0, 1, "01:02:03", "04/05/2006"},
        {{0x78, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00}, "3000", "No description found", "Restore", 1, 1, "00:00:00", "01/01/2000"},
        // Code 340 has no row in the Contact ID table.
        {{0x35, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00}, "3340", "No description found", "Restore", 1, 1, "00:00:00", "01/01/2000"},
    };
    for (const auto& c : cases) {
        CEvent e;
        // A failed decode ends the test here, because the fields checked below would say nothing
        // about the record.
        ASSERT_TRUE(e.decodeMemoryRecord(c.record.data(), c.record.size())) << c.contactId;
        EXPECT_EQ(e.getContactId(), c.contactId);
        EXPECT_EQ(e.getDescr(), c.descr) << c.contactId;
        EXPECT_EQ(e.getTypeText(), c.typeText) << c.contactId;
        EXPECT_EQ(e.getZone(), c.zone) << c.contactId;
        EXPECT_EQ(e.getArea(), c.area) << c.contactId;
        EXPECT_EQ(e.getTime(), c.time) << c.contactId;
        EXPECT_EQ(e.getDate(), c.date) << c.contactId;
        EXPECT_EQ(e.getAccount(), "") << c.contactId;
        EXPECT_EQ(e.getRecordFormat(), RecordCompact);
    }
}

TEST(CEvent, EmptyCompactRecordGivesNoEvent)
{
    // Apart from the first byte this is the valid fire record used above, so 0xFF in that byte
    // alone marks the record as empty.
    const Bytes empty{0xFF, 0x04, 0x0C, 0x1E, 0x00, 0x0F, 0x23, 0x09};
    CEvent e;
    EXPECT_FALSE(e.decodeMemoryRecord(empty.data(), empty.size()));
    EXPECT_EQ(e.getContactId(), "");
    // A refused record leaves the event as it was created, with the format of one read from a
    // file.
    EXPECT_EQ(e.getRecordFormat(), RecordFromFile);
    // With length 0 the first byte is taken as 0xFF too, so the record counts as empty.
    EXPECT_FALSE(e.decodeMemoryRecord(empty.data(), 0));
}

TEST(CEvent, DecodesContactIdRecordsWithAndWithoutTail)
{
    const Bytes record{0x12, 0x34, 0x18, 0x11, 0x30, 0x01, 0x00, 0x20,
                       0x25, 0x0F, 0x03, 0x09, 0x17, 0x05, 0x2A};
    CEvent plain;
    // The length ends before the tail, and without a tail there is no clock to show, hence the
    // dashes below.
    ASSERT_TRUE(plain.decodeContactId(record.data(), 8, false));
    EXPECT_EQ(plain.getAccount(), "1234");
    EXPECT_EQ(plain.getContactId(), "1130");
    EXPECT_EQ(plain.getDescr(), "Burglary");
    EXPECT_EQ(plain.getTypeText(), "Alarm");
    EXPECT_EQ(plain.isNewAlarm(), 1);
    EXPECT_EQ(plain.getArea(), 1);
    EXPECT_EQ(plain.getZone(), 2);
    EXPECT_EQ(plain.getTime(), "--:--:--");
    EXPECT_EQ(plain.getDate(), "--/--/--");
    EXPECT_EQ(plain.getRecordFormat(), RecordContactId);

    CEvent extended;
    ASSERT_TRUE(extended.decodeContactId(record.data(), record.size(), true));
    EXPECT_EQ(extended.getLine(), 2);
    EXPECT_EQ(extended.getNumber(), 5);
    EXPECT_EQ(extended.getDate(), "15/03/2009");
    EXPECT_EQ(extended.getTime(), "23:05:42");
    EXPECT_EQ(extended.getRecordFormat(), RecordContactIdExtended);
}

TEST(CEvent, ContactIdAreaAndZoneAreDecimalDigits)
{
    // Area is high nibble times ten plus low nibble. Zone takes both nibbles of b6 and the high
    // one of b7: 0x12, 0x30 gives 100 + 20 + 3 = 123. The low nibble of b7 is ignored, as 0x9F
    // shows. In the last row b6 is 0x0A, so the zone is 0 + 10 * 10 + 0 = 100.
    struct Case { std::uint8_t b5, b6, b7; int area, zone; } cases[] = {
        {0x16, 0x00, 0x20, 16, 2},
        {0x99, 0x12, 0x30, 99, 123},
        {0x00, 0x99, 0x9F, 0, 999},
        {0x0A, 0x0A, 0x00, 10, 100},  // a nibble above 9 counts at its value
    };
    for (const auto& c : cases) {
        const Bytes record{0x12, 0x34, 0x18, 0x36, 0x02, c.b5, c.b6, c.b7};
        CEvent e;
        e.decodeContactId(record.data(), record.size(), false);
        // The cast prints the byte as a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(e.getArea(), c.area) << int(c.b5);
        EXPECT_EQ(e.getZone(), c.zone) << int(c.b6);
        EXPECT_EQ(e.getContactId(), "3602");
        EXPECT_EQ(e.getDescr(), "Periodic test report");
        EXPECT_EQ(e.getTypeText(), "Test (rest.)");
    }
}

TEST(CEvent, DecodesPhoneCallRecords)
{
    // The phone number starts at byte 2, one digit per nibble, and ends at the first nibble that
    // is not a digit: 0x91 0x2F gives 912, and 0xAF gives an empty number. The zone repeats the
    // number when it fits and is 0 otherwise.
    struct Case { Bytes record; bool extended; const char* text; const char* number; int zone; } cases[] = {
        {{0xFE, 0x39, 0x91, 0x2F, 0xFF, 0xFF, 0xFF, 0xFF}, false, "Incoming-GSM DATA-OK", "912", 912},
        {{0xFE, 0x07, 0x60, 0x01, 0x23, 0x45, 0x67, 0x8F}, false, "Outgoing-PSTN AUDIO", "60012345678", 0},  // too long for a zone number
        {{0xFE, 0x5C, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF}, false, "Incoming-GSM SMS-REJECT", "1234", 1234},
        {{0xFE, 0x62, 0xAF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false, "Outgoing-BUSY", "", 0},
    };
    for (const auto& c : cases) {
        CEvent e;
        ASSERT_TRUE(e.decodePhoneCall(c.record.data(), c.record.size(), c.extended));
        EXPECT_EQ(e.getPhoneCallText(), c.text);
        EXPECT_EQ(e.getPhoneNumber(), c.number) << c.text;
        // Each of these calls gets the same code, whatever its direction or result.
        EXPECT_EQ(e.getContactId(), "1900");
        EXPECT_TRUE(e.isPhoneCall());
        EXPECT_EQ(e.getTypeText(), "PhoneCall");
        EXPECT_EQ(e.getDescr(), "");
        EXPECT_EQ(e.getTime(), "--:--:--");
        EXPECT_EQ(e.getRecordFormat(), RecordContactId);
    }
}

TEST(CEvent, ShortRecordsReadAsErasedCells)
{
    // A ring of 4-byte records: the rest of the decoder's width reads as 0xFF.
    const Bytes compact{0x81, 0x04, 0x0C, 0x1E};
    CEvent e;
    ASSERT_TRUE(e.decodeMemoryRecord(compact.data(), compact.size()));
    // Seconds keep the low six bits of 0xFF, which is 63. In the date, day keeps five bits (31),
    // month four (15), and the year is 2000 + 255.
    EXPECT_EQ(e.getTime(), "12:30:63");
    EXPECT_EQ(e.getDate(), "31/15/2255");
    EXPECT_EQ(e.getArea(), 16);

    const Bytes cid{0x12, 0x34, 0x18, 0x11, 0x30, 0x01, 0x00, 0x20};
    CEvent x;
    ASSERT_TRUE(x.decodeContactId(cid.data(), cid.size(), true));
    EXPECT_EQ(x.getLine(), 15);
    EXPECT_EQ(x.getNumber(), 15);
    // The tail's time bytes are not masked, so erased ones show as 255, unlike in the compact
    // form.
    EXPECT_EQ(x.getTime(), "255:255:255");

    CEvent p;
    // With length 1 the other bytes of the array are not looked at. The first byte is 0x12 here
    // and not 0xFE, so the decoder does not insist on that marker.
    ASSERT_TRUE(p.decodePhoneCall(cid.data(), 1, false));
    EXPECT_EQ(p.getPhoneCallText(), "Incoming");  // byte 1 erased: no channel, no result
    EXPECT_EQ(p.getPhoneNumber(), "");
}

TEST(CEvent, RebuiltFromTheInstallationFile)
{
    CEvent call;
    EXPECT_TRUE(call.setContactId("1900"));
    EXPECT_TRUE(call.isPhoneCall());
    EXPECT_EQ(call.getQualifier(), 1);
    // A call rebuilt from its code has a description but no type text, the reverse of one decoded
    // from a record.
    EXPECT_EQ(call.getDescr(), "Phone Call Event");
    EXPECT_EQ(call.getTypeText(), "");
    EXPECT_EQ(call.getRecordFormat(), RecordFromFile);

    // The first character is the qualifier and the rest is the code, each character weighted by
    // its decimal place. In the last row A00 counts as 10 * 100 = 1000, which has no row, so the
    // fallback's description and alarm kind apply.
    struct Case { const char* contactId; const char* descr; int kind; const char* typeText; } cases[] = {
        {"3401", "O/C by user", EventOnOff, "Arming"},
        {"1401", "O/C by user", EventOnOff, "Disarming"},
        {"6130", "Burglary", EventAlarm, "Restore"},   // any first digit but 1 is a restore
        {"1306", "Panel programming changed", EventSupervisory, "Supervisory"},
        {"3313", "Engineer Reset", EventSupervisory, "Supervisory (rest.)"},
        {"1301", "AC Loss", EventFailure, "Failure"},
        {"1570", "Zone/Sensor bypass", EventBypass, "Bypass"},
        {"31A0", "Fire Supervisory", EventSupervisory, "Supervisory (rest.)"},  // A counts 10: 100 + 100
        {"3A00", "No description found", EventAlarm, "Restore"},
    };
    for (const auto& c : cases) {
        CEvent e;
        EXPECT_TRUE(e.setContactId(c.contactId));
        EXPECT_EQ(e.getDescr(), c.descr) << c.contactId;
        EXPECT_EQ(e.getEventKind(), c.kind) << c.contactId;
        EXPECT_EQ(e.getTypeText(), c.typeText) << c.contactId;
    }

    CEvent e;
    e.setContactId("1130");
    // Too short, too long and empty: anything but four characters is refused, and the event keeps
    // its earlier code and description.
    for (const char* bad : {"113", "11300", ""}) {
        EXPECT_FALSE(e.setContactId(bad));
        EXPECT_EQ(e.getContactId(), "1130");
        EXPECT_EQ(e.getDescr(), "Burglary");
    }
}

TEST(CEvent, KindQueriesFollowTheEventKind)
{
    // A restored alarm such as 3110 still has the alarm kind but is not a new alarm; that needs
    // both the alarm kind and qualifier 1.
    struct Case { const char* contactId; int newAlarm; bool (CEvent::*query)() const; } cases[] = {
        {"1110", 1, &CEvent::isAlarm},
        {"3110", 0, &CEvent::isAlarm},
        {"1200", 0, &CEvent::isSupervisory},
        {"1300", 0, &CEvent::isFailure},
        {"1400", 0, &CEvent::isOnOff},
        {"1570", 0, &CEvent::isBypass},
        {"1602", 0, &CEvent::isTest},
        {"1900", 0, &CEvent::isPhoneCall},
    };
    for (const auto& c : cases) {
        CEvent e;
        e.setContactId(c.contactId);
        EXPECT_TRUE((e.*c.query)()) << c.contactId;
        EXPECT_EQ(e.isNewAlarm(), c.newAlarm) << c.contactId;
    }
}
