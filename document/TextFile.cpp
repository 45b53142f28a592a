#include "document/TextFile.h"

#include "platform/FileSystemName.h"
#include "platform/JoinedLines.h"
#include "platform/RegularFile.h"
#include "platform/RewriteInPlace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const TextFile::OpenFailedText = "I couldn't open file for write: \n";
const char* const TextFile::WriteFailedText = "I couldn't write file: \n";
const char* const TextFile::ReadFailedText = ::ReadFailedText;

namespace {

constexpr mode_t NewFileMode = 0666; // narrowed by the umask, as for any new file
constexpr int TempNameAttempts = 100;

bool writeAll(int fd, const std::string& text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A symbolic link keeps pointing at the saved file: the file it names is
// the one replaced.
std::string resolveTarget(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return path;
    return resolved;
}

// A writable file in a folder that refuses new files, rewritten where it
// stands; native names it for the file system, the messages show path, as
// the program keeps it. A write that fails leaves the old contents (a full
// disk must not cost the installer the file).
bool writeInPlace(const std::string& native, const std::string& path, const std::string& text,
                  const char* writeFailedText, std::string& error)
{
    const int fd = ::open(native.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || !keepIfRegular(fd)) {
        error = std::string(TextFile::OpenFailedText) + path;
        return false;
    }
    bool ok = rewriteInPlace(fd, text);
    ok = (::close(fd) == 0) && ok;
    if (!ok)
        error = writeFailedText + path;
    return ok;
}

} // namespace

bool TextFile::readJoined(const std::string& path, std::string& text, std::string& error)
{
    const WholeFile read = readJoinedLines(path, text, MaxWholeFileBytes);
    if (read == WholeFile::Read)
        return true;
    error = readFailedText(path, read, MaxWholeFileBytes);
    return false;
}

bool TextFile::writeAtomic(const std::string& path, const std::string& text, std::string& error,
                           const char* writeFailedText)
{
    const std::string native = toFileSystemName(path);
    const std::string target = resolveTarget(native);
    struct stat st;
    bool exists = ::stat(target.c_str(), &st) == 0;
    // A FIFO would hold the program until something read it, and a device
    // is no file to keep: only a regular file is replaced. A file its owner
    // made read-only is not replaced behind their back.
    if (exists && (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
        error = std::string(OpenFailedText) + path;
        return false;
    }

    std::string temp;
    int fd = -1;
    int openError = 0;
    for (int attempt = 0; attempt < TempNameAttempts && fd < 0; ++attempt) {
        temp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
        openError = errno;
        if (fd < 0 && openError != EEXIST)
            break;
    }
    // A folder that refuses new files (a program folder installed read-only
    // with a writable config.xml, a shared site folder) can still hold a
    // writable file: that file is rewritten where it stands. Any other
    // reason, a full disk above all, keeps the old file untouched.
    if (fd < 0 && exists && (openError == EACCES || openError == EPERM))
        return writeInPlace(target, path, text, writeFailedText, error);
    if (fd < 0) {
        error = std::string(OpenFailedText) + path;
        return false;
    }
    // The saved file keeps the owner and permissions of the old one.
    if (exists) {
        (void)::fchown(fd, st.st_uid, st.st_gid);
        (void)::fchmod(fd, st.st_mode & 07777);
    }

    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        error = writeFailedText + path;
    }
    return ok;
}
