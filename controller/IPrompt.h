#pragma once
// The message boxes the controller shows itself: the settings error at start-up
// and the instruction before a special call. OK only, centred.

#include <string>

class IPrompt {
public:
    virtual ~IPrompt() = default;
    // An empty caption means the toolkit's default caption.
    virtual void message(const std::string& text, const std::string& caption) = 0;
};
