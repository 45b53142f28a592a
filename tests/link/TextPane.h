#pragma once
// The log pane as a string.

#include "platform/ILogSink.h"

#include <string>

class TextPane : public ILogSink {
public:
    void append(const std::string& text) override { text_ += text; }
    size_t length() const override { return text_.size(); }
    void removeFront(size_t count) override { text_.erase(0, count); }
    const std::string& text() const { return text_; }
    // How often piece stands in the pane.
    int count(const std::string& piece) const
    {
        int n = 0;
        for (size_t at = text_.find(piece); at != std::string::npos; at = text_.find(piece, at + 1))
            ++n;
        return n;
    }

    std::string text_;
};
