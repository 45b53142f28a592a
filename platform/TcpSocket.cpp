/*
 * Holds one descriptor that create makes and connect, the transfers and the polls then use; a
 * negative fd_ marks it closed. create must come before connect, which resolves the name, switches
 * the socket to non-blocking to bound the wait, and on success leaves it blocking with a send
 * timeout. Reading is made non-blocking call by call through MSG_DONTWAIT, so waitReadable
 * supplies the waiting.
 */
#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

TcpSocket::~TcpSocket()
{
    close();
}

bool TcpSocket::create()
{
    if (fd_ >= 0)
        return true;
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd_ >= 0;
}

bool TcpSocket::connect(const std::string& host, int port, int timeoutMs, std::string& error)
{
    if (fd_ < 0) {
        error = std::strerror(EBADF);
        return false;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        error = rc == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(rc);
        if (found)
            freeaddrinfo(found);
        return false;
    }
    sockaddr_in address{};
    // The hints ask for AF_INET, so the result is a sockaddr_in; it is copied because freeaddrinfo
    // releases the list.
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));

    int flags = fcntl(fd_, F_GETFL, 0);
    fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    int result = 0;
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) {
            result = errno;
        } else {
            using Clock = std::chrono::steady_clock;
            const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
            pollfd p{fd_, POLLOUT, 0};
            int ready;
            for (;;) {
                // Recomputed each round, so signals that interrupt poll cannot stretch the wait:
                // 300 ms into a limit of 1000, the next poll gets 700.
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                ready = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
                if (ready >= 0 || errno != EINTR)
                    break;
            }
            if (ready == 0) {
                result = ETIMEDOUT;
            } else if (ready < 0) {
                result = errno;
            } else {
                // Writable does not mean connected: a refused attempt also wakes poll, and
                // SO_ERROR holds the outcome, 0 for success.
                socklen_t length = sizeof result;
                if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &result, &length) != 0)
                    result = errno;
            }
        }
    }
    if (result != 0) {
        error = std::strerror(result);
        return false;
    }
    // Blocking again, so a frame is sent whole in one call; but a peer that
    // takes nothing must not hold the program longer than a serial write.
    fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    timeval limit{SendTimeoutMs / 1000, (SendTimeoutMs % 1000) * 1000};
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return true;
}

bool TcpSocket::close()
{
    if (fd_ < 0)
        return false;
    int fd = fd_;
    fd_ = -1;
    // Never retried: after EINTR the descriptor is already gone on Linux, and
    // its number may belong to someone else by now.
    return ::close(fd) == 0 || errno == EINTR;
}

int TcpSocket::send(const char* data, int count)
{
    if (fd_ < 0)
        return -1;
    int done = 0;
    while (done < count) {
        ssize_t n = ::send(fd_, data + done, static_cast<size_t>(count - done), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A timeout or error after part of the data reports that part: 60 of 100 bytes sent
            // gives 60, and -1 means nothing went out.
            return done > 0 ? done : -1;
        }
        done += static_cast<int>(n);
    }
    return done;
}

int TcpSocket::waitReadable(int timeoutMs, const TcpSocket* other) const
{
    if (fd_ < 0)
        return -1;
    pollfd p[2] = {{fd_, POLLIN, 0}, {-1, POLLIN, 0}};
    nfds_t count = 1;
    // A closed second socket, or this same one passed again, is left out. The result does not say
    // which of the two is ready.
    if (other && other->fd_ >= 0 && other->fd_ != fd_) {
        p[1].fd = other->fd_;
        count = 2;
    }
    int ready = ::poll(p, count, timeoutMs);
    // An interrupted wait counts as a timeout, so a caller may get 0 before timeoutMs has passed.
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    for (nfds_t i = 0; i < count; ++i)
        if (p[i].revents & POLLNVAL)
            return -1;
    return ready > 0 ? 1 : 0;
}

int TcpSocket::available() const
{
    if (fd_ < 0)
        return -1;
    int count = 0;
    if (ioctl(fd_, FIONREAD, &count) != 0)
        return -1;
    return count;
}

int TcpSocket::receive(char* data, int max)
{
    if (fd_ < 0)
        return -1;
    ssize_t n;
    do {
        n = ::recv(fd_, data, static_cast<size_t>(max), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // 0 stands for nothing waiting as well as for a closed peer; peerClosed tells the two apart.
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    return static_cast<int>(n);
}

bool TcpSocket::peerClosed() const
{
    if (fd_ < 0)
        return true;
    char probe;
    // MSG_PEEK leaves the byte in the queue, so the next receive still gets it.
    ssize_t n = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0)
        return true;
    // Other errors, such as a reset connection, count as closed; having no data yet or being
    // interrupted does not.
    return n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}
