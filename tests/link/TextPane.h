#pragma once
// The log pane as a string.

#include "platform/ILogSink.h"

#include <string>

class TextPane : public ILogSink {
public:
    void append(const std::string& text) override { text_ += text; }
    size_t length() const override { return text_.size(); }
    void removeFront(size_t count) override { text_.erase(0, count); }
    std::string text_;
};
