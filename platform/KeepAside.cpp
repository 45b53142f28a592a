#include "platform/KeepAside.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names tried before giving up: enough for years of damaged files, few
// enough that a folder full of them does not hold the program.
constexpr int MaxNames = 1000;
constexpr mode_t KeptFileMode = 0666;

std::string keptName(const std::string& path, int number)
{
    std::string name = path + KeepAside::Suffix;
    if (number > 1)
        name += "." + std::to_string(number);
    return name;
}

std::string reason(int errorNumber)
{
    return std::strerror(errorNumber);
}

// The whole of a regular file, read without waiting on anything else, and
// only up to the size any file read whole may have. The names here are the
// system's own already, so the program's reader (which converts them) is not
// used.
bool readFile(const std::string& path, std::string& bytes, int& errorNumber)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        errorNumber = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        errorNumber = EINVAL;
        ::close(fd);
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > MaxWholeFileBytes) {
        errorNumber = EFBIG;
        ::close(fd);
        return false;
    }
    char buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        bytes.append(buffer, static_cast<size_t>(n > 0 ? n : 0));
    errorNumber = n < 0 ? errno : 0;
    ::close(fd);
    return n == 0;
}

bool writeAll(int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Renames without replacing anything at the new name. Where the file system
// cannot promise that in one call, a second link to the file and the old
// name's removal do the same.
int renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    if (::unlink(from.c_str()) != 0) {
        const int failed = errno;
        ::unlink(to.c_str());
        return failed;
    }
    return 0;
}

}  // namespace

namespace KeepAside {

bool move(const std::string& path, std::string& keptAs, std::string& error)
{
    for (int number = 1; number <= MaxNames; ++number) {
        const std::string name = keptName(path, number);
        const int failed = renameNoReplace(path, name);
        if (failed == 0) {
            keptAs = name;
            return true;
        }
        if (failed != EEXIST) {
            error = reason(failed);
            return false;
        }
    }
    error = "no free name up to " + keptName(path, MaxNames);
    return false;
}

bool copy(const std::string& path, std::string& keptAs, std::string& error)
{
    std::string bytes;
    int failed = 0;
    if (!readFile(path, bytes, failed)) {
        error = reason(failed);
        return false;
    }
    for (int number = 1; number <= MaxNames; ++number) {
        const std::string name = keptName(path, number);
        // Created afresh: anything standing at the name, a link above all,
        // makes the name taken.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, KeptFileMode);
        if (fd < 0 && errno == EEXIST) {
            struct stat st;
            std::string kept;
            int ignored = 0;
            // Only a kept file of the same size is read to compare it.
            if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                static_cast<uint64_t>(st.st_size) == bytes.size() && readFile(name, kept, ignored) &&
                kept == bytes) {
                keptAs = name;
                return true;
            }
            continue;
        }
        if (fd < 0) {
            error = reason(errno);
            return false;
        }
        bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
        failed = ok ? 0 : errno;
        if (::close(fd) != 0 && ok) {
            ok = false;
            failed = errno;
        }
        if (!ok) {
            ::unlink(name.c_str());
            error = reason(failed);
            return false;
        }
        keptAs = name;
        return true;
    }
    error = "no free name up to " + keptName(path, MaxNames);
    return false;
}

}  // namespace KeepAside
