/*
 * Holds the command line's fault switches as rows of one table and works on them by name. find()
 * looks a row up, apply() checks the text given with it and has the row's own function write the
 * number into the caller's Faults, and printHelp() lists the same rows, so lookup and help can't
 * drift apart. The table is the only state and is never changed after it is built. unreadable()
 * looks at the filled settings instead of the rows, so it belongs after the switches have been
 * applied.
 */
#include "tools/panelsim/SimFaultSwitches.h"

#include "link/ProtocolCodes.h"

#include <climits>
#include <stdexcept>
#include <ostream>

namespace SimFaultSwitches {

// The rows are built on the first call and live until the program ends, so the references and
// pointers handed out by table() and find() stay valid. Their order is the order of the help text.
// Names have to be unique, because find() stops at the first match and a second row of the same
// name would never be reached.
const std::vector<Switch>& table()
{
    using F = CPanelSim::Faults;
    // Each row's function writes one field by assignment, so a switch given twice keeps the value
    // applied last. Rows that share a field replace each other in the same way: --ack-reads and
    // --ack-reads-after both set readAck, and the two --reads-answered-as switches both set
    // readsAnsweredAs. A row with nullptr as its value ignores the int it is handed. Numbers in
    // the help, such as the 7 of --truncate-to, are text only and set nothing. A row whose help
    // says "with --hold-sequence" doesn't turn that switch on. The functions capture nothing,
    // which lets them convert to the plain pointer in Switch.
    static const std::vector<Switch> switches = {
        {"--silence", "N", "leave N requests without any answer", [](F& f, int n) { f.silence = n; }},
        {"--silence-after", "N", "answer N requests as usual before --silence begins",
         [](F& f, int n) { f.silenceAfter = n; }},
        {"--nak", "N", "answer N good requests with NAK, not carried out", [](F& f, int n) { f.nak = n; }},
        {"--drop", "N", "send no data reply N times (the ACK still goes)", [](F& f, int n) { f.drop = n; }},
        {"--drop-after", "N", "send N data replies as usual before --drop begins",
         [](F& f, int n) { f.dropAfter = n; }},
        {"--empty-reply", "N", "replace N data replies by a NAK after the ACK", [](F& f, int n) { f.emptyReply = n; }},
        {"--bad-crc", "N", "send N frames with a broken CRC", [](F& f, int n) { f.badCrc = n; }},
        {"--foreign-source", "N", "send N frames from another station", [](F& f, int n) { f.foreignSource = n; }},
        {"--foreign-destination", "N", "send N frames to another station",
         [](F& f, int n) { f.foreignDestination = n; }},
        {"--repeat", "N", "send N data replies twice, the second as a repeat", [](F& f, int n) { f.repeat = n; }},
        {"--truncate", "N", "cut N data replies short (see --truncate-to)", [](F& f, int n) { f.truncate = n; }},
        {"--truncate-to", "BYTES", "length of a cut reply (7)", [](F& f, int n) { f.truncateTo = n; }},
        {"--wrong-echo", "N", "answer N memory reads echoing another address", [](F& f, int n) { f.wrongEcho = n; }},
        {"--persistent-wrong-echo", nullptr,
         "answer every memory read echoing another address, again and again until the next request",
         [](F& f, int) { f.persistentWrongEcho = true; }},
        {"--wrong-echo-resend", "MS", "pause between the copies of a persistent wrong echo (400)",
         [](F& f, int n) { f.wrongEchoResendMs = n; }},
        {"--repeat-offset", nullptr,
         "give every reply to a memory read the request's offset, not that of its own first byte",
         [](F& f, int) { f.repeatOffset = true; }},
        {"--reverse-replies", "N", "send the replies of N reads answered in several replies last first",
         [](F& f, int n) { f.reverseReplies = n; }},
        {"--first-reply-twice", "N", "send the first reply of N reads answered in several replies twice",
         [](F& f, int n) { f.firstReplyTwice = n; }},
        {"--stray-offset-reply", "N",
         "follow the first reply of N reads answered in several replies by an answer to a read four bytes further",
         [](F& f, int n) { f.strayOffsetReply = n; }},
        {"--late-duplicate", "N", "send N data replies once more, afresh, after the program's wait",
         [](F& f, int n) { f.lateDuplicate = n; }},
        {"--late-duplicate-ms", "MS", "how long after the first a late duplicate comes (2100)",
         [](F& f, int n) { f.lateDuplicateMs = n; }},
        {"--reply-before-ack", "N", "follow N writes with a fresh copy of the last data reply, ahead of their ACK",
         [](F& f, int n) { f.replyBeforeAck = n; }},
        {"--busy", "N", "a slow panel: keep busy for --busy-ms after each of N requests, answering only then",
         [](F& f, int n) { f.busy = n; }},
        {"--busy-ms", "MS", "how long a busy panel takes over a request (2050)", [](F& f, int n) { f.busyMs = n; }},
        {"--hold-answers", "N",
         "hold all that answers N requests and their repeats until another request comes, then send it ahead",
         [](F& f, int n) { f.holdAnswers = n; }},
        {"--hold-answers-after", "N", "answer N requests as usual before --hold-answers begins",
         [](F& f, int n) { f.holdAnswersAfter = n; }},
        {"--late-answer", "N",
         "answer N requests late enough that the program repeats them, answering the repeat too, reply by reply",
         [](F& f, int n) { f.lateAnswer = n; }},
        {"--late-answer-after", "N", "answer N requests as usual before --late-answer begins",
         [](F& f, int n) { f.lateAnswerAfter = n; }},
        {"--late-answer-ms", "MS", "how long after the request a late answer comes (2100)",
         [](F& f, int n) { f.lateAnswerMs = n; }},
        {"--late-reply-gap-ms", "MS", "time between the replies of late answers (100)",
         [](F& f, int n) { f.lateReplyGapMs = n; }},
        {"--late-ack-gap-ms", "MS", "time between the ACKs of late answers (0)",
         [](F& f, int n) { f.lateAckGapMs = n; }},
        {"--change-before-repeat", "N", "before answering the program's repeat of N reads, flip a bit of every byte read",
         [](F& f, int n) { f.changeBeforeRepeat = n; }},
        {"--hold-sequence", nullptr,
         "hold the sequence bit: a frame with the bit of the last one carried out is a repeat, only acknowledged",
         [](F& f, int) { f.holdSequence = true; }},
        {"--answer-next-bit", nullptr,
         "with --hold-sequence: answers carry the bit expected next, not the bit of the request they answer",
         [](F& f, int) { f.answerNextBit = true; }},
        {"--hold-sequence-per-station", nullptr,
         "with --hold-sequence: each station (main panel, keypad group, expander) holds a sequence bit of its own",
         [](F& f, int) { f.holdSequencePerStation = true; }},
        {"--broadcast-ack", "N", "send N ACKs with the broadcast address (0x40) in byte 1",
         [](F& f, int n) { f.broadcastAck = n; }},
        {"--ack-reads", nullptr, "acknowledge reads (Read, Login, state request) ahead of their data",
         [](F& f, int) { f.readAck = F::ReadAck::First; }},
        {"--ack-reads-after", nullptr, "acknowledge reads (Read, Login, state request) after their data",
         [](F& f, int) { f.readAck = F::ReadAck::AfterData; }},
        {"--ack-gap-ms", "MS", "time between a request's ACK and its data (0: both arrive in one read)",
         [](F& f, int n) { f.ackGapMs = n; }},
        {"--first-reply-copy", "N",
         "send the first reply of N reads answered in several replies again, ahead of the next read's answer",
         [](F& f, int n) { f.firstReplyCopy = n; }},
        {"--pause-copy", "N", "send N acknowledged data replies once more, --pause-copy-ms after their ACK",
         [](F& f, int n) { f.pauseCopy = n; }},
        {"--pause-copy-ms", "MS", "how long after the ACK a pause copy comes (500)",
         [](F& f, int n) { f.pauseCopyMs = n; }},
        {"--delay", "MS", "send every answer MS later (a slow line)", [](F& f, int n) { f.delayMs = n; }},
        {"--close-at-request", "N",
         "carry out and acknowledge the Nth request, then close the line before any data reply",
         [](F& f, int n) { f.closeAtRequest = n; }},
        {"--repeat-answers-last", nullptr,
         "with --hold-sequence: a frame with the held bit is answered with the last answer again, not an ACK",
         [](F& f, int) { f.repeatAnswersLast = true; }},
        {"--main-ignores-clock-reads", nullptr, "the main panel leaves RAM reads at 0003-0005 unanswered",
         [](F& f, int) { f.mainIgnoresClockReads = true; }},
        {"--main-refuses-clock-reads", nullptr, "the main panel answers RAM reads at 0003-0005 with NAK",
         [](F& f, int) { f.mainRefusesClockReads = true; }},
        {"--stations-ignore-clock-reads", nullptr,
         "every station but the main panel (keypad group, expander) leaves RAM reads at 0003-0005 unanswered",
         [](F& f, int) { f.stationsIgnoreClockReads = true; }},
        {"--broadcast-every", "MS", "another station on the bus broadcasts a frame every MS ms",
         [](F& f, int n) { f.broadcastEveryMs = n; }},
        {"--trickle-ms", "MS", "what a held line lets go leaves one frame every MS ms, not all at once",
         [](F& f, int n) { f.trickleMs = n; }},
        {"--ack-twice", "N", "acknowledge N writes twice (see --ack-twice-ms)", [](F& f, int n) { f.ackTwice = n; }},
        {"--ack-twice-after", "N", "acknowledge N writes once before --ack-twice begins",
         [](F& f, int n) { f.ackTwiceAfter = n; }},
        {"--ack-twice-ms", "MS", "how long after the first the second ACK of a write comes (100)",
         [](F& f, int n) { f.ackTwiceMs = n; }},
        {"--answer-from", "STATION",
         "send every data reply from station STATION (a number, 0 to 63), whatever station was asked",
         [](F& f, int n) { f.answerFrom = n; }},
        {"--reads-answered-as-ram", nullptr, "give every memory reply the RAM kind byte, whatever memory was read",
         [](F& f, int) { f.readsAnsweredAs = CommandCode::DataRam; }},
        {"--reads-answered-as-eeprom", nullptr,
         "give every memory reply the EEPROM kind byte, whatever memory was read",
         [](F& f, int) { f.readsAnsweredAs = CommandCode::DataEeprom; }},
        {"--count-bits-clear", nullptr, "leave the byte count out of every memory reply (its top three bits 0)",
         [](F& f, int) { f.countBitsClear = true; }},
        {"--flood", nullptr, "bring filler bytes without end, as a peer that is no panel",
         [](F& f, int) { f.flood = true; }},
    };
    return switches;
}

// Compares the whole name, leading dashes included, so "--drop" doesn't find "--drop-after" and an
// abbreviated switch finds nothing. The result points into the table; the caller doesn't own it.
const Switch* find(const std::string& name)
{
    for (const Switch& entry : table())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

// Works in two steps: the text becomes a number within the range of int, then the row's function
// stores it. On failure only error is written and faults stays as it was; on success error is left
// alone, so the return value is what tells the two apart.
bool apply(const Switch& entry, const std::string& value, CPanelSim::Faults& faults, std::string& error)
{
    // Stays 0 for a switch alone, whose value text isn't looked at.
    long number = 0;
    if (entry.value) {
        size_t used = 0;
        // Checked ahead of std::stol, which would itself accept leading blanks, a sign, or digits
        // followed by other text. So "12" passes, while "", "-1", "+5", " 7" and "3x" don't.
        bool digits = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
        try {
            // -1 marks bad text, so that the range check below turns it down along with numbers
            // that are too large. Leading zeros are harmless, as the base is ten: "007" gives 7.
            number = digits ? std::stol(value, &used) : -1;
        } catch (const std::exception&) {
            // Digits alone can still be too many for a long; std::stol then throws, and the text
            // ends as the same -1.
            number = -1;
        }
        // The upper bound keeps the cast to int below from changing the number. Where long has 64
        // bits, "2147483648" converts without an exception and is stopped only here; where it has
        // 32 bits, the exception has already made it -1.
        if (number < 0 || number > INT_MAX) {
            error = std::string(entry.name) + " takes a whole number from 0, not \"" + value + "\"";
            return false;
        }
    }
    entry.apply(faults, static_cast<int>(number));
    return true;
}

// Prints the rows in table order, with the help text starting at column 30, counted from 0.
void printHelp(std::ostream& out)
{
    for (const Switch& entry : table()) {
        std::string left = std::string("  ") + entry.name + (entry.value ? std::string(" ") + entry.value : "");
        // A short left part is padded to 30 characters: "  --nak N" has 9 and gets 21 blanks. One
        // of 30 or more would leave no gap, so the help moves to a line of its own, indented by
        // 30. "  --stations-ignore-clock-reads", with 31, is such a case, while "
        // --hold-sequence-per-station", with 29, still fits with one blank.
        if (left.size() < 30)
            left.resize(30, ' ');
        else
            left += "\n" + std::string(30, ' ');
        out << left << entry.help << "\n";
    }
}

// Only reports: the settings are taken as const and a clash is not resolved here. Either switch of
// the pair alone gives no text, and --reverse-replies 0 counts as not given. Being a list, the
// result has room for further pairs, each with a check of its own.
std::vector<std::string> unreadable(const CPanelSim::Faults& faults)
{
    std::vector<std::string> clashes;
    // Replies that carry the request's offset are placed by the order they
    // come in: sent last first, they put every read longer than one frame
    // together in the wrong order, and nothing in them tells.
    if (faults.repeatOffset && faults.reverseReplies > 0)
        clashes.push_back("--repeat-offset with --reverse-replies: the replies of a read tell their place only by "
                          "the order they come in, and come last first; no program can put them together, so " +
                          std::to_string(faults.reverseReplies) + " reads longer than one frame are read wrong");
    return clashes;
}

}  // namespace SimFaultSwitches
