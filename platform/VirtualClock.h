#pragma once
// A clock for tests: sleeping advances virtual time at once and then lets
// every listener (the panel simulator, a scripted modem) act at the new time,
// so a modem dial's long waits take no real time and the order of events
// stays exact.

#include "platform/IClock.h"

#include <functional>
#include <vector>

class VirtualClock : public IClock {
public:
    using Listener = std::function<void(int64_t now)>;

    void sleep(int milliseconds) override;
    int64_t now() const override { return now_; }
    std::tm localTime() const override;

    void setLocalTime(const std::tm& base) { base_ = base; }
    void advance(int milliseconds) { sleep(milliseconds); }
    // Listeners run after every sleep, in the order they were added.
    int addListener(Listener listener);
    void removeListener(int id);
    // Sum of every sleep so far.
    int64_t slept() const { return now_; }

private:
    int64_t now_ = 0;
    std::tm base_{};
    struct Entry { int id; Listener fn; };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};
