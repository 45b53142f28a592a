#include "platform/JoinedLines.h"

#include "platform/RegularFile.h"

#include <cstring>

bool readJoinedLines(const std::string& path, std::string& text)
{
    text.clear();
    std::string raw;
    if (!readRegularFile(path, raw))
        return false;

    text.reserve(raw.size());
    size_t start = 0;
    while (start < raw.size()) {
        const void* found = std::memchr(raw.data() + start, '\n', raw.size() - start);
        size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - raw.data()) : raw.size();
        size_t lineEnd = end;
        if (lineEnd > start && raw[lineEnd - 1] == '\r')
            --lineEnd;
        text.append(raw, start, lineEnd - start);
        start = end + 1;
    }
    return true;
}
