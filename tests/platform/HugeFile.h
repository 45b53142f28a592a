#pragma once
// Files far larger than any the program reads, for the tests: sparse, so they
// take no room on disk and cost nothing to make, and the size a reader sees
// before it reads is the size it would have to read.

#include "platform/RegularFile.h"

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

// One byte past every limit of the program.
constexpr uint64_t JustTooLarge = MaxWholeFileBytes + 1;
// Past what a 32-bit int counts, and past the address space limitTo2GB leaves.
constexpr uint64_t ThreeGB = 3ull * 1024 * 1024 * 1024;

// The file holds head, then zeros up to size bytes; false when it could not
// be made.
inline bool makeHugeFile(const std::string& path, uint64_t size, const std::string& head = "")
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = head.empty() || ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size());
    ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

// The address sanitizer reserves terabytes of shadow memory at start: a
// process of its build cannot be held to 2 GB.
#if defined(__SANITIZE_ADDRESS__)
#define KESTRIN_ADDRESS_LIMITS_WORK 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRIN_ADDRESS_LIMITS_WORK 0
#endif
#endif
#ifndef KESTRIN_ADDRESS_LIMITS_WORK
#define KESTRIN_ADDRESS_LIMITS_WORK 1
#endif

// Holds the calling process (a death test's child) to an address space of
// 2 GB, the most a 32-bit program has: a file read whole past that ends it.
inline void limitTo2GB()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = 2ull * 1024 * 1024 * 1024;
    ::setrlimit(RLIMIT_AS, &limit);
}
