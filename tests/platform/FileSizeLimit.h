#pragma once
// A full disk for the tests: writes that fail part-way, without filling one.

#include <csignal>
#include <sys/resource.h>

// While it lives, no file of this process can grow past a few bytes: writing
// a regular file fails even for root, as it would on a full disk.
class FileSizeLimit {
public:
    static constexpr rlim_t Bytes = 16;

    FileSizeLimit()
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = Bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previousHandler)(int) = nullptr;
};
