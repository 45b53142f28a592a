#include "platform/VirtualClock.h"

#include <algorithm>

void VirtualClock::sleep(int milliseconds)
{
    if (milliseconds > 0)
        now_ += milliseconds;
    // A listener may add or remove listeners: walk a copy of the ids and skip
    // any removed meanwhile, so a removed listener (and what it points at) is
    // never called again.
    std::vector<int> ids;
    ids.reserve(listeners_.size());
    for (const auto& entry : listeners_)
        ids.push_back(entry.id);
    for (int id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Entry& e) { return e.id == id; });
        if (it == listeners_.end())
            continue;
        Listener fn = it->fn;
        fn(now_);
    }
}

std::tm VirtualClock::localTime() const
{
    std::tm t = base_;
    t.tm_sec += static_cast<int>(now_ / 1000);
    std::tm copy = t;
    if (copy.tm_year != 0 || copy.tm_mday != 0) {
        std::time_t flat = timegm(&copy);
        gmtime_r(&flat, &t);
    }
    return t;
}

int VirtualClock::addListener(Listener listener)
{
    int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void VirtualClock::removeListener(int id)
{
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [id](const Entry& e) { return e.id == id; }),
                     listeners_.end());
}
