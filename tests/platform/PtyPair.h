#pragma once
// A pseudo-terminal pair for serial tests: the program opens the slave by
// its path, the test plays the far end on the master. Bytes cross in the
// kernel asynchronously, so the far end waits with poll() and a generous
// bound, never a fixed sleep.

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

struct PtyPair {
    int master = -1;
    int slave = -1; // kept open so the master never sees a hang-up
    std::string slavePath;

    PtyPair()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
            slavePath = name;
    }
    ~PtyPair()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool writeMaster(const std::vector<unsigned char>& bytes) const
    {
        return ::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Reads from the master until count bytes came or the bound ran out.
    std::vector<unsigned char> readMaster(size_t count, int boundMs = 5000) const
    {
        std::vector<unsigned char> bytes;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (bytes.size() < count) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                break;
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            unsigned char chunk[4096];
            ssize_t n = ::read(master, chunk, std::min(sizeof chunk, count - bytes.size()));
            if (n > 0)
                bytes.insert(bytes.end(), chunk, chunk + n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;
        }
        return bytes;
    }

    // Waits until at least count bytes wait on the descriptor fd (the
    // program's end), or the bound runs out; gives what waits.
    static int waitQueued(int fd, int count, int boundMs = 5000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        int queued = 0;
        for (;;) {
            ioctl(fd, FIONREAD, &queued);
            if (queued >= count || std::chrono::steady_clock::now() >= deadline)
                return queued;
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 10);
        }
    }
};
