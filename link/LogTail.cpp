#include "link/LogTail.h"

#include <algorithm>

void LogTail::append(const std::string& text)
{
    if (text.size() >= limit_) {
        kept_.assign(text, text.size() - limit_, limit_);
        return;
    }
    kept_ += text;
    // Cut back only once twice the limit is held, so each character is
    // moved a bounded number of times.
    if (kept_.size() > 2 * limit_)
        kept_.erase(0, kept_.size() - limit_);
}

size_t LogTail::length() const
{
    return std::min(kept_.size(), limit_);
}

void LogTail::removeFront(size_t count)
{
    kept_.erase(0, kept_.size() - length() + std::min(count, length()));
}

std::string LogTail::text() const
{
    return kept_.substr(kept_.size() - length());
}
