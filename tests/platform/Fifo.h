#pragma once
// A FIFO made for one test, for the files that are no regular files. The
// program must refuse it without waiting on it. Should it open the FIFO and
// wait all the same, a watchman opens the other end once WaitBound has
// passed, so that the test fails instead of hanging: a reader waiting for a
// writer gets an empty file, a writer waiting for a reader gets one that
// goes away (SIGPIPE is ignored while the FIFO lives, so the write fails).

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

class Fifo {
public:
    static constexpr std::chrono::seconds WaitBound{5};

    explicit Fifo(std::string path) : path(std::move(path))
    {
        made = ::mkfifo(this->path.c_str(), 0600) == 0;
        previousPipeHandler = std::signal(SIGPIPE, SIG_IGN);
        watchman = std::thread([this] { watch(); });
    }
    ~Fifo()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_all();
        watchman.join();
        std::signal(SIGPIPE, previousPipeHandler);
        ::unlink(path.c_str());
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    bool isMade() const { return made; }
    const std::string& getPath() const { return path; }
    // True when the watchman found the program holding the FIFO open: it had
    // been waiting on it for WaitBound.
    bool waitedOn() const { return found; }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (wake.wait_for(lock, WaitBound, [this] { return done; }))
            return;
        std::fprintf(stderr, "%s held open for %lld s: opening its other end\n", path.c_str(),
                     static_cast<long long>(WaitBound.count()));
        while (!wake.wait_for(lock, std::chrono::milliseconds(20), [this] { return done; })) {
            // Opens only while a reader waits.
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                found = true;
                ::close(writer);
            }
            // Lets a waiting writer through; what it wrote is taken away.
            const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (reader >= 0) {
                char buffer[4096];
                while (::read(reader, buffer, sizeof buffer) > 0)
                    found = true;
                ::close(reader);
            }
        }
    }

    std::string path;
    bool made = false;
    void (*previousPipeHandler)(int) = nullptr;
    std::atomic<bool> found{false};
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread watchman;
};
