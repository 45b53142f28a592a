#include "tools/panelsim/SimPump.h"

#include "tools/panelsim/ISimEndpoint.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SimPump {

int64_t now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// A socket is written with send() so that a program gone from the other end
// shows as an error here instead of ending the simulator with SIGPIPE; a
// pseudo-terminal is no socket and takes write().
ssize_t writeSome(int fd, const unsigned char* data, size_t count)
{
    ssize_t n = ::send(fd, data, count, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK)
        n = ::write(fd, data, count);
    return n;
}

bool writeAll(int fd, const unsigned char* data, int count)
{
    int done = 0;
    while (done < count) {
        ssize_t n = writeSome(fd, data + done, static_cast<size_t>(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            return false;
        }
        done += static_cast<int>(n);
    }
    return true;
}

}  // namespace

Result pumpOnce(int fd, ISimEndpoint& endpoint, int waitMs)
{
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, waitMs);
    if (ready > 0 && (p.revents & POLLIN)) {
        unsigned char buffer[512];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return Result::PeerClosed;
        if (n > 0)
            endpoint.input(buffer, static_cast<int>(n), now());
        else if (errno != EAGAIN && errno != EINTR && errno != EIO)
            return Result::PeerClosed;
    } else if (ready > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN)) {
        // A pseudo-terminal whose other side is closed reports a hang-up
        // until it is opened again; wait instead of spinning.
        ::usleep(static_cast<useconds_t>(waitMs) * 1000);
    }
    unsigned char out[512];
    int n = endpoint.output(out, sizeof out, now());
    if (n < 0)
        return Result::LineClosed;
    if (n > 0 && !writeAll(fd, out, n))
        return Result::PeerClosed;
    return Result::Going;
}

}  // namespace SimPump
