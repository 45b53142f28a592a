#pragma once
// Serves the simulated panel (or the modem in front of it) on a
// pseudo-terminal, in a thread of its own with the real clock. The program
// opens path() as its serial port; a ports/COM<n> link can name it.

#include <atomic>
#include <string>
#include <thread>

class ISimEndpoint;

class CSimPty {
public:
    explicit CSimPty(ISimEndpoint& endpoint) : endpoint_(endpoint) {}
    ~CSimPty();
    CSimPty(const CSimPty&) = delete;
    CSimPty& operator=(const CSimPty&) = delete;

    bool open();
    void close();
    // The device the program opens, e.g. /dev/pts/3.
    const std::string& path() const { return path_; }
    // Makes linkPath (e.g. ports/COM5) a symbolic link to the device.
    bool linkAs(const std::string& linkPath);
    const std::string& lastError() const { return lastError_; }

private:
    void run();

    ISimEndpoint& endpoint_;
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::string link_;
    std::string lastError_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};
