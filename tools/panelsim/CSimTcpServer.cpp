/*
 * Listens on an IPv4 address and feeds one accepted connection at a time to the panel from a
 * background thread. start() binds and launches run(), which hands each client to serve() and
 * closes it afterwards. stop() raises the shared flag both loops watch, then joins the thread.
 */
#include "tools/panelsim/CSimTcpServer.h"

#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/SimPump.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Slice = 5;

}  // namespace

CSimTcpServer::~CSimTcpServer()
{
    stop();
}

bool CSimTcpServer::start(const std::string& host, int port)
{
    stop();
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) {
        lastError_ = std::strerror(errno);
        return false;
    }
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 1) != 0) {
        lastError_ = "Cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(listener_);
        listener_ = -1;
        return false;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    // With port 0 the system picks one at bind(), so the number is read back from the socket, not
    // taken from the argument.
    port_ = ntohs(address.sin_port);
    // stop() above left the flag true; unless it is cleared before the thread starts, run() would
    // end at once.
    stopping_ = false;
    thread_ = std::thread(&CSimTcpServer::run, this);
    return true;
}

void CSimTcpServer::stop()
{
    stopping_ = true;
    // Joining first keeps run() from polling a listener that is already closed.
    if (thread_.joinable())
        thread_.join();
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
    }
}

void CSimTcpServer::run()
{
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        // The wait ends after 20 ms so that stopping_ is checked even when nobody connects.
        if (::poll(&p, 1, 20) <= 0)
            continue;
        int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0)
            continue;
        serve(client);
        ::close(client);
    }
}

void CSimTcpServer::serve(int client)
{
    int yes = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    // A new connection is a new line: nothing half-received or pending is
    // carried over from the last one.
    panel_.resetLine();
    while (!stopping_) {
        const SimPump::Result result = SimPump::pumpOnce(client, panel_, Slice);
        if (result == SimPump::Result::PeerClosed)
            ++closedByProgram_;
        if (result != SimPump::Result::Going)
            return;
    }
}
