#pragma once
// A TCP server on 127.0.0.1 for socket tests: listens on a port the system
// chooses, accepts one client, and sends or reads on its end. Waits are
// bounded by poll(), never fixed sleeps.

#include <arpa/inet.h>
#include <chrono>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

class LoopbackServer {
public:
    LoopbackServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackServer()
    {
        closePeer();
        if (listener_ >= 0)
            ::close(listener_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }

    // The client's connection; it waits in the listen queue once connect()
    // has returned.
    bool accept(int boundMs = 5000)
    {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, boundMs) <= 0)
            return false;
        peer_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return peer_ >= 0;
    }

    // Sends and waits until the client's kernel has taken every byte, so the
    // client sees them all at its next look.
    bool send(const std::string& bytes, int boundMs = 5000)
    {
        if (::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
            return false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        for (;;) {
            int unacknowledged = 0;
            ioctl(peer_, SIOCOUTQ, &unacknowledged);
            if (unacknowledged == 0)
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            pollfd p{peer_, 0, 0};
            ::poll(&p, 1, 1);
        }
    }

    // Reads until count bytes came or the bound ran out.
    std::string receive(size_t count, int boundMs = 5000)
    {
        std::string bytes;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p{peer_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            char chunk[4096];
            ssize_t n = ::recv(peer_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n <= 0)
                break;
            bytes.append(chunk, static_cast<size_t>(n));
        }
        return bytes;
    }

    // Bytes that have reached the server's end and wait there.
    int waiting() const
    {
        int count = 0;
        ioctl(peer_, FIONREAD, &count);
        return count;
    }

    void closePeer()
    {
        if (peer_ >= 0)
            ::close(peer_);
        peer_ = -1;
    }

    void closeListener()
    {
        ::close(listener_);
        listener_ = -1;
    }

private:
    int listener_ = -1;
    int peer_ = -1;
    int port_ = 0;
};
