/*
 * Loads a file through readRegularFile, then slides each line down over the line ends before it
 * and cuts off the leftover tail.
 */
#include "platform/JoinedLines.h"

#include <cstring>

WholeFile readJoinedLines(const std::string& path, std::string& text, uint64_t maxBytes)
{
    text.clear();
    const WholeFile read = readRegularFile(path, text, maxBytes);
    if (read != WholeFile::Read)
        return read;

    // Joined where it stands: the text is never held twice.
    char* data = text.data();
    const size_t size = text.size();
    size_t kept = 0;
    size_t start = 0;
    while (start < size) {
        const void* found = std::memchr(data + start, '\n', size - start);
        const size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - data) : size;
        size_t lineEnd = end;
        // A last line without LF loses its final CR too; a CR inside a line stays.
        if (lineEnd > start && data[lineEnd - 1] == '\r')
            --lineEnd;
        // Source and target can overlap: "ab\r\ncdefg" moves five bytes from 4 to 2.
        std::memmove(data + kept, data + start, lineEnd - start);
        kept += lineEnd - start;
        start = end + 1;
    }
    text.resize(kept);
    return WholeFile::Read;
}
