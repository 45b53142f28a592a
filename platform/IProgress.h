#pragma once
// The modal progress dialog of a long operation.

#include <memory>
#include <string>

class IProgress {
public:
    virtual ~IProgress() = default;
    // Moves the bar (and the message, when not empty); false once the user
    // has pressed Cancel.
    virtual bool update(int value, const std::string& message = std::string()) = 0;
};

// Opens progress dialogs; the window layer gives the real one.
class IProgressFactory {
public:
    virtual ~IProgressFactory() = default;
    virtual std::unique_ptr<IProgress> open(const std::string& title, const std::string& message,
                                            int maximum) = 0;
    // The same dialog showing the time since it opened (a connection, whose
    // modem dial can take long, is watched by the clock).
    virtual std::unique_ptr<IProgress> openWithElapsedTime(const std::string& title, const std::string& message,
                                                           int maximum)
    {
        return open(title, message, maximum);
    }
};
