#pragma once
// The simulator command run as a process of its own, the way the demo script
// runs it beside the program (or the demo script itself): started with its
// arguments, the TCP port it serves read from what it prints, and ended with
// SIGTERM, as an interrupt ends it. The command runs in a process group of
// its own, and everything it started there is ended with it.

#include <string>
#include <sys/types.h>
#include <vector>

class CSimProcess {
public:
    // Bound on the wait for the command to tell its port.
    static constexpr int StartTimeoutMs = 20000;
    // Bound on the wait for the command to end once asked; then its whole
    // group is killed. The demo script takes up to 5 s to let its panel
    // write the panel's memory.
    static constexpr int StopTimeoutMs = 10000;

    CSimProcess() = default;
    ~CSimProcess();
    CSimProcess(const CSimProcess&) = delete;
    CSimProcess& operator=(const CSimProcess&) = delete;

    // Runs program with args, and environment ("NAME=value") over the
    // inherited one, and waits until it prints the TCP port it serves
    // ("TCP: HOST:PORT"). False, with what it printed, when it ends or stays
    // silent.
    bool start(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& environment = {});
    // What it printed up to the port.
    const std::string& printed() const { return printed_; }
    int port() const { return port_; }
    // The bound on the wait in stop(), StopTimeoutMs unless set.
    void setStopTimeout(int ms) { stopTimeoutMs_ = ms; }
    // Ends the command and everything it started, waiting at most
    // the stop bound; true when they ended on that request, false (with the
    // reason) when the command ended otherwise or they had to be killed.
    bool stop();
    bool isRunning() const { return pid_ > 0; }
    // The command's process id, which is its process group's too.
    pid_t pid() const { return pid_; }
    // True while a process of the group has not ended.
    static bool groupAlive(pid_t group);

    const std::string& lastError() const { return lastError_; }

private:
    bool readPort();
    // Waits at most timeoutMs for the command to end; true with its status
    // once it has.
    bool waitEnd(int timeoutMs, int& status);

    pid_t pid_ = -1;
    int stopTimeoutMs_ = StopTimeoutMs;
    int output_ = -1;
    int port_ = 0;
    std::string printed_;
    std::string lastError_;
};
