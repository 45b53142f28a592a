/*
 * Runs a command as a child process in a process group of its own and learns from its standard
 * output which TCP port it listens on. start() stops any earlier child, forks, and waits in
 * readPort() for the port line. stop() sends the whole group SIGTERM, then SIGKILL if that is not
 * enough, reaps the leader and closes the pipe. Failures leave their text in lastError_.
 */
#include "tools/panelsim/CSimProcess.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// What the command prints once it listens: "TCP: HOST:PORT".
const char PortLine[] = "TCP: ";

}  // namespace

CSimProcess::~CSimProcess()
{
    stop();
}

// Returns true only once the port is known, so the caller can connect at once. The program must be
// given as a path, because execve() does not search PATH.
bool CSimProcess::start(const std::string& program, const std::vector<std::string>& args,
                        const std::vector<std::string>& environment)
{
    stop();
    printed_.clear();
    port_ = 0;
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the started program; the copy dup2() puts on its
    // standard output does not carry the flag and stays open.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        lastError_ = std::strerror(errno);
        return false;
    }
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a copy of a threaded process.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** each = environ; *each; ++each) {
        const std::string variable = *each;
        // The name keeps its equals sign, so an inherited TERM= is not taken as replaced by a
        // given TERMINFO=.
        const std::string name = variable.substr(0, variable.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : environment)
            replaced = replaced || given.compare(0, name.size(), name) == 0;
        if (!replaced)
            variables.push_back(variable);
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    // Pointers are taken only now that the list has its final size; growing it later could move
    // the strings and leave them dangling.
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) {
        lastError_ = std::strerror(errno);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return false;
    }
    // The death signal follows the thread that forked, so that thread has to outlive the child. If
    // execve() fails, _exit() skips the exit handlers and stdio buffers copied from the parent.
    if (pid_ == 0) {
        // A test killed halfway must not leave its simulator serving.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::setpgid(0, 0);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // Set from both sides, so the group exists whichever runs first.
    ::setpgid(pid_, pid_);
    ::close(pipeEnds[1]);
    // With the parent's write end closed, read() can report end of file once the child's side has
    // closed its own.
    output_ = pipeEnds[0];
    if (readPort())
        return true;
    stop();
    return false;
}

bool CSimProcess::readPort()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeoutMs);
    for (;;) {
        size_t at = printed_.find(PortLine);
        size_t end = at == std::string::npos ? at : printed_.find('\n', at);
        // Waiting for the newline keeps a port split over two reads whole: "TCP: localhost:54" and
        // then "321" with a newline gives 54321.
        if (end != std::string::npos) {
            // sizeof counts the terminating zero, so the prefix is 6 - 1 = 5 characters long.
            std::string address = printed_.substr(at + sizeof PortLine - 1, end - at - (sizeof PortLine - 1));
            // The last colon is the one before the port, even if the host contains colons.
            size_t colon = address.rfind(':');
            port_ = colon == std::string::npos ? 0 : std::atoi(address.c_str() + colon + 1);
            if (port_ > 0)
                return true;
            lastError_ = "No port in \"" + address + "\"";
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{output_, POLLIN, 0};
        // The time left is checked first because poll() takes a negative timeout as waiting
        // without end.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            lastError_ = "The simulator did not tell its port: " + printed_;
            return false;
        }
        char buffer[256];
        ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n <= 0) {
            lastError_ = "The simulator ended: " + printed_;
            return false;
        }
        printed_.append(buffer, static_cast<size_t>(n));
    }
}

// Polls so that the wait can time out. True means the child was reaped here and status is filled
// in; false means the time ran out or waitpid() failed.
bool CSimProcess::waitEnd(int timeoutMs, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_ || (ended < 0 && errno != EINTR))
            return ended == pid_;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool CSimProcess::stop()
{
    bool ended = true;
    // A pid of 0 would make the kill below signal the caller's own group.
    if (pid_ > 0) {
        // One deadline serves the leader and the rest of its group: of 5000 ms, a leader taking
        // 3000 leaves the others 2000.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(stopTimeoutMs_);
        ::kill(-pid_, SIGTERM);
        int status = 0;
        const bool leaderEnded = waitEnd(stopTimeoutMs_, status);
        if (leaderEnded) {
            // A command without a SIGTERM handler dies of the signal, which counts as a proper end
            // just like exit code 0.
            ended = (WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                    (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
            // This is the raw wait status, in which exit code 1 reads as 256.
            if (!ended)
                lastError_ = "The command ended with status " + std::to_string(status) + " when asked to stop";
        }
        // A process it started that stays (a simulator stuck in a write)
        // would hold the line and the test's output open for good.
        while (leaderEnded && groupAlive(pid_) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!leaderEnded || groupAlive(pid_)) {
            ::kill(-pid_, SIGKILL);
            // A leader that outlasted the first wait still has to be reaped, or it stays a zombie.
            if (!leaderEnded)
                waitEnd(stopTimeoutMs_, status);
            const auto killed = std::chrono::steady_clock::now() + std::chrono::milliseconds(stopTimeoutMs_);
            while (groupAlive(pid_) && std::chrono::steady_clock::now() < killed)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ended = false;
            lastError_ = std::string(leaderEnded ? "A process the command started" : "The command") +
                         " did not end within " + std::to_string(stopTimeoutMs_) + " ms of SIGTERM: killed";
        }
        // Forgotten once handled, so a second stop() cannot signal a stranger that was given the
        // same number.
        pid_ = -1;
    }
    // Closed last, since a process still writing while it shuts down would otherwise get SIGPIPE.
    if (output_ >= 0) {
        ::close(output_);
        output_ = -1;
    }
    return ended;
}

bool CSimProcess::groupAlive(pid_t group)
{
    // A process that has ended but is not yet reaped by whoever inherited
    // it still belongs to the group: only the living count.
    std::error_code failed;
    // If /proc cannot be opened, the error code prevents a throw and the loop finds nobody.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process may vanish between the listing and the read; its line then fails to load and
        // it is skipped.
        if (!std::isdigit(static_cast<unsigned char>(entry.path().filename().string()[0])) || !std::getline(stat, line))
            continue;
        // pid (name) state ppid pgrp ...: the name may hold anything but
        // ends at the last parenthesis.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        char state = 0;
        long parent = 0;
        long processGroup = 0;
        if (fields >> state >> parent >> processGroup && processGroup == group && state != 'Z' && state != 'X')
            return true;
    }
    return false;
}
