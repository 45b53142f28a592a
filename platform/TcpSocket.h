#pragma once
// One IPv4 TCP client socket on POSIX: a bounded connect, sends that never
// raise SIGPIPE, readiness by poll, and a descriptor closed exactly once.

#include <string>

class TcpSocket {
public:
    static constexpr int SendTimeoutMs = 1000;

    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Creates the stream socket; false when the system refuses one.
    bool create();
    // Resolves host (a name or a dotted address) and connects, waiting at
    // most timeoutMs. On failure error holds the system's text for the cause.
    bool connect(const std::string& host, int port, int timeoutMs, std::string& error);
    // Closes the descriptor the first time; later calls do nothing.
    // False when the descriptor was already closed or the close failed.
    bool close();
    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }

    // Bytes sent, or -1.
    int send(const char* data, int count);
    // 1 readable (data, peer close or error pending), 0 not within
    // timeoutMs, -1 failure. A second socket, when given, is watched too.
    int waitReadable(int timeoutMs, const TcpSocket* other = nullptr) const;
    // Bytes waiting to be read, or -1.
    int available() const;
    // Bytes read (at most max), 0 when the peer has closed, -1 on failure.
    int receive(char* data, int max);
    // True when the peer has closed its side and nothing is left to read.
    bool peerClosed() const;

private:
    int fd_ = -1;
};
