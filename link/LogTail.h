#pragma once
// The end of a long trace, gathered before it goes into the log pane: the
// pane keeps only its last CLog::MaxLength characters, and handing it every
// line of a trace that runs to megabytes (an installation's reader traces
// each element it meets) costs far more than the reading itself. Holds at
// most twice its limit.

#include "platform/ILogSink.h"

#include <string>

class LogTail : public ILogSink {
public:
    explicit LogTail(size_t limit) : limit_(limit) {}

    void append(const std::string& text) override;
    // What is kept: at most the limit.
    size_t length() const override;
    void removeFront(size_t count) override;

    // The last characters appended, up to the limit, oldest first.
    std::string text() const;

private:
    size_t limit_;
    std::string kept_;
};
