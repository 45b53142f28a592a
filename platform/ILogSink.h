#pragma once
// Where the communications log writes: the log pane of the main window, or a
// string in tests.

#include <cstddef>
#include <string>

class ILogSink {
public:
    virtual ~ILogSink() = default;
    virtual void append(const std::string& text) = 0;
    virtual size_t length() const = 0;
    // Removes the first count characters.
    virtual void removeFront(size_t count) = 0;
};
