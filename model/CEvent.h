#pragma once
// One event of a panel's event log, decoded from one of the record layouts the
// panels write (compact memory record, Contact ID record with or without its
// extended tail, phone-call record) or rebuilt field by field from an
// installation file.

#include "model/ContactIdTable.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Where an event came from.
enum EventRecordFormat : int {
    RecordFromFile = 0,
    RecordCompact = 1,
    RecordContactId = 2,
    RecordContactIdExtended = 3,
};

class CEvent
{
public:
    // Bytes the decoders look at: a record, and a Contact ID record with its tail.
    static constexpr std::size_t RecordWidth = 8;
    static constexpr std::size_t ExtendedRecordWidth = 15;

    CEvent() = default;
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // The decoders take one record as the panel stores it; a record shorter than
    // the decoder's width reads as if padded with 0xFF (an erased memory cell).
    // False, with the event unchanged, for an empty compact record (byte 0 0xFF).
    bool decodeMemoryRecord(const std::uint8_t* bytes, std::size_t length);
    bool decodeContactId(const std::uint8_t* bytes, std::size_t length, bool extended);
    bool decodePhoneCall(const std::uint8_t* bytes, std::size_t length, bool extended);

    // Qualifier digit and three code digits; false unless exactly 4 characters.
    // Takes qualifier, description and event kind from the Contact ID table.
    bool setContactId(const std::string& text);
    bool setTime(const std::string& text);
    bool setDate(const std::string& text);
    bool setAccount(const std::string& text);
    bool setPhoneCallText(const std::string& text);
    bool setZone(int zone);
    bool setArea(int area);
    bool setLine(int line);
    bool setNumber(int number);

    // The type text for the event kind and qualifier ("Alarm", "Restore", ...);
    // a phone call keeps the text its decoder gave it.
    const std::string& getTypeText();

    const std::string& getTime() const { return time_; }
    const std::string& getDate() const { return date_; }
    const std::string& getDescr() const { return descr_; }
    const std::string& getContactId() const { return contactId_; }
    const std::string& getAccount() const { return account_; }
    const std::string& getPhoneCallText() const { return phoneCallText_; }
    const std::string& getPhoneNumber() const { return phoneNumber_; }
    int getZone() const { return zone_; }
    int getArea() const { return area_; }
    int getLine() const { return line_; }
    int getNumber() const { return number_; }
    int getRecordFormat() const { return recordFormat_; }
    int getQualifier() const { return qualifier_; }
    int getEventKind() const { return kind_; }

    bool isAlarm() const { return kind_ == EventAlarm; }
    bool isSupervisory() const { return kind_ == EventSupervisory; }
    bool isFailure() const { return kind_ == EventFailure; }
    bool isOnOff() const { return kind_ == EventOnOff; }
    bool isBypass() const { return kind_ == EventBypass; }
    bool isTest() const { return kind_ == EventTest; }
    bool isPhoneCall() const { return kind_ == EventPhoneCall; }
    // The qualifier of an alarm (1 new, 0 restore); 0 for any other kind.
    int isNewAlarm() const { return kind_ == EventAlarm ? qualifier_ : 0; }

private:
    void decodeExtendedTail(const std::uint8_t* record, bool extended);

    int qualifier_ = 0;
    std::string time_;
    std::string date_;
    std::string descr_;
    std::string phoneCallText_;
    std::string contactId_;
    std::string typeText_;
    int zone_ = 0;
    int kind_ = 0;
    int recordFormat_ = RecordFromFile;
    std::string phoneNumber_;
    std::string account_;
    int area_ = 0;
    int line_ = 0;
    int number_ = 0;
};
