/*
 * Opens a path without waiting on it, checks the kind of file on the open descriptor rather than
 * on the path, and only then wraps it in a stdio stream. readRegularFile builds on this and checks
 * the size twice, from fstat and again as the bytes arrive. The text functions turn its outcome
 * into a message.
 */
#include "platform/RegularFile.h"

#include "platform/FileSystemName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool keepIfRegular(int fd)
{
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

std::FILE* openRegularFile(const std::string& path)
{
    const int fd = ::open(toFileSystemName(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || !keepIfRegular(fd))
        return nullptr;
    // From here the stream owns the descriptor and fclose closes it; only when fdopen fails must
    // it be closed directly.
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr)
        ::close(fd);
    return file;
}

WholeFile readRegularFile(const std::string& path, std::string& bytes, uint64_t maxBytes)
{
    bytes.clear();
    std::FILE* file = openRegularFile(path);
    if (file == nullptr)
        return WholeFile::NotOpened;
    struct stat st;
    if (::fstat(::fileno(file), &st) != 0) {
        std::fclose(file);
        return WholeFile::Failed;
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        std::fclose(file);
        return WholeFile::TooLarge;
    }
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    size_t n;
    bool tooLarge = false;
    while (!tooLarge && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // bytes never holds more than maxBytes, so the subtraction cannot wrap: with a limit of
        // 100 and 60 held, a chunk of 50 exceeds the 40 left and is not appended.
        tooLarge = n > maxBytes - bytes.size();
        if (!tooLarge)
            bytes.append(buffer, n);
    }
    // fread gives 0 both at the end and on an error; the stream must be asked which before fclose
    // ends it.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (tooLarge || failed) {
        bytes.clear();
        bytes.shrink_to_fit();
        return tooLarge ? WholeFile::TooLarge : WholeFile::Failed;
    }
    return WholeFile::Read;
}

std::string readFailedText(const std::string& path, WholeFile outcome, uint64_t maxBytes)
{
    std::string text = ReadFailedText + path;
    if (outcome == WholeFile::TooLarge)
        text += "\n" + tooLargeText(maxBytes);
    return text;
}

std::string tooLargeText(uint64_t maxBytes)
{
    constexpr uint64_t MB = 1024 * 1024;
    const std::string limit =
        maxBytes % MB == 0 ? std::to_string(maxBytes / MB) + " MB" : std::to_string(maxBytes) + " bytes";
    return "The file is larger than " + limit + ": no file of its kind is that large";
}
