#pragma once
// The Contact ID event codes the panels report, with the text shown for each
// and its event kind. Constant from program start to end.

// Event kinds of an event code.
enum EventKind : int {
    EventAlarm = 1,
    EventSupervisory = 2,
    EventFailure = 3,
    EventOnOff = 4,
    EventBypass = 5,
    EventTest = 6,
    EventPhoneCall = 7,
};

struct ContactIdEntry
{
    int code;  // the three digits of the event code as a number
    const char* description;
    int kind;
};

// 228 codes and a last row {0, "No description found", alarm} that every
// lookup stops at.
constexpr int ContactIdTableSize = 229;
extern const ContactIdEntry contactIdTable[ContactIdTableSize];

// The row of the code, or the last row when the table lacks it.
const ContactIdEntry& findContactId(int code);
