#pragma once
// The failure texts that several of the controller's operations leave in
// its last error, and the log line of a reply that answers another request.
// The windows show them as they stand.

#include "link/OperationProgress.h"

namespace ControllerText {
// The link and the protocol end on Cancel with the same text.
constexpr const char* Aborted = OperationProgress::AbortedText;
constexpr const char* Busy = "Wait, Automatic proces active";
constexpr const char* NotConnected = "Not connected";
constexpr const char* ConnectionLost = "Connection lost";
constexpr const char* IncorrectValue = "Incorrect value";
constexpr const char* NothingToReceive = "Nothing to receive";
constexpr const char* NothingToSend = "Nothing to send";
constexpr const char* NoValidOption = "No valid option";
constexpr const char* AddressMismatch = "Address doesn't match";
// Two replies to one read gave the same bytes different values: one is a
// copy left from an earlier read, and nothing tells which.
constexpr const char* RepliesDisagree =
    "Replies disagree: the panel answered the same bytes twice with different values";
}
