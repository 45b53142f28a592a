#include "link/Socket.h"

#include "platform/TcpSocket.h"

#include <algorithm>

namespace {
int live = 0;
}

Socket::Socket()
    : handle_(std::make_shared<TcpSocket>())
{
    ++live;
    if (!handle_->create()) {
        --live;
        throw std::string("INVALID_SOCKET");
    }
}

Socket::Socket(const Socket& other)
    : handle_(other.handle_)
{
    ++live;
}

Socket::~Socket()
{
    --live;
}

int Socket::liveCount()
{
    return live;
}

int Socket::close()
{
    return handle_->close() ? 0 : -1;
}

void Socket::select(const Socket* other, int timeoutFlag)
{
    const TcpSocket* second = other ? other->handle_.get() : nullptr;
    // The shortest wait poll() knows is 0 ms; it stands for 1 microsecond.
    if (handle_->waitReadable(timeoutFlag == 1 ? 0 : -1, second) < 0)
        throw std::string("Error in select");
}

void Socket::sendText(const std::string& text)
{
    if (!text.empty())
        handle_->send(text.data(), static_cast<int>(text.size()));
}

std::string Socket::receiveAll(int limit)
{
    std::string text;
    char chunk[ReceiveChunk];
    for (;;) {
        int waiting = handle_->available();
        if (limit != NoLimit)
            waiting = std::min(waiting, limit - static_cast<int>(text.size()));
        if (waiting <= 0)
            break;
        int n = handle_->receive(chunk, waiting < ReceiveChunk ? waiting : ReceiveChunk);
        if (n <= 0)
            break;
        text.append(chunk, static_cast<size_t>(n));
    }
    return text;
}

int Socket::poll(std::string& out, int limit)
{
    int ready = handle_->waitReadable(0);
    if (ready < 0)
        return -1;
    if (ready == 0)
        return 0;
    std::string text = receiveAll(limit);
    // Readable with nothing to read: the peer has gone.
    if (text.empty())
        return handle_->peerClosed() ? -1 : 0;
    out = std::move(text);
    return static_cast<int>(out.size());
}
