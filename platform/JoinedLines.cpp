#include "platform/JoinedLines.h"

#include "platform/FileSystemName.h"

#include <cstdio>
#include <cstring>

bool readJoinedLines(const std::string& path, std::string& text)
{
    text.clear();
    FILE* file = openFile(path, "rb");
    if (file == nullptr)
        return false;
    std::string raw;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        raw.append(buffer, n);
    bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok)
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
