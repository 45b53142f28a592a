#pragma once
// The abort check that every wait of the link and the protocol makes. While
// an operation runs, the controller lends its progress dialog and step
// counter: the dialog is updated, and its Cancel ends the operation. Without
// them the application handles its pending events and the wait goes on.

#include <string>

class IEventPump;
class IProgress;

namespace OperationProgress {

// The text every operation ends with when the user cancels it.
constexpr const char* AbortedText = "Aborted by user";

// Updates the dialog at the counter's value with text (an empty text keeps
// the dialog's message); true when the user has cancelled.
bool cancelled(IProgress* progress, const int* counter, IEventPump* pump, const std::string& text);

}  // namespace OperationProgress
