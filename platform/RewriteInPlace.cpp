/*
 * Replaces a file's contents through an open descriptor, keeping the whole old contents in memory
 * as the copy to restore from. Both helpers pass explicit offsets, so the descriptor's file
 * position neither matters nor moves. Both also carry on after a short transfer or EINTR.
 */
#include "platform/RewriteInPlace.h"

#include <algorithm>
#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool writeAt(int fd, const char* data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

bool readWhole(int fd, std::string& bytes)
{
    bytes.clear();
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        bytes.append(buffer, static_cast<size_t>(n));
        at += n;
    }
}

} // namespace

bool rewriteInPlace(int fd, const std::string& contents)
{
    std::string old;
    if (!readWhole(fd, old))
        return false;
    const off_t oldSize = static_cast<off_t>(old.size());

    // The room the new contents need beyond the old end is taken first.
    if (contents.size() > old.size() &&
        !writeAt(fd, contents.data() + old.size(), contents.size() - old.size(), oldSize)) {
        // ftruncate may overwrite errno, and the caller is to see why the write failed.
        const int failure = errno;
        (void)::ftruncate(fd, oldSize);
        errno = failure;
        return false;
    }
    // With 10 old bytes and 14 new ones, bytes 10 to 13 are already written and 0 to 9 remain;
    // with 6 new ones, bytes 0 to 5 are written and the tail is cut off.
    const size_t overlap = std::min(old.size(), contents.size());
    if (writeAt(fd, contents.data(), overlap, 0) && ::ftruncate(fd, static_cast<off_t>(contents.size())) == 0 &&
        ::fsync(fd) == 0)
        return true;

    const int failure = errno;
    (void)writeAt(fd, old.data(), old.size(), 0);
    (void)::ftruncate(fd, oldSize);
    (void)::fsync(fd);
    errno = failure;
    return false;
}
