#pragma once
// Serves the simulated panel on a TCP port of 127.0.0.1, one program at a
// time, in a thread of its own with the real clock.

#include <atomic>
#include <string>
#include <thread>

class CPanelSim;

class CSimTcpServer {
public:
    explicit CSimTcpServer(CPanelSim& panel) : panel_(panel) {}
    ~CSimTcpServer();
    CSimTcpServer(const CSimTcpServer&) = delete;
    CSimTcpServer& operator=(const CSimTcpServer&) = delete;

    // Port 0 lets the system choose; port() then tells which.
    bool start(const std::string& host = "127.0.0.1", int port = 0);
    void stop();
    int port() const { return port_; }
    // Connections the program closed itself (as a Disconnect does).
    int closedByProgram() const { return closedByProgram_; }
    const std::string& lastError() const { return lastError_; }

private:
    void run();
    void serve(int client);

    CPanelSim& panel_;
    int listener_ = -1;
    int port_ = 0;
    std::string lastError_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> closedByProgram_{0};
};
