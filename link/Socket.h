#pragma once
// A TCP stream socket whose handle copies share: the last copy to go closes
// it, and an explicit close() closes it once for all of them. Failures are
// thrown as a text, which the link turns into its last error.

#include <memory>
#include <string>

class TcpSocket;

class Socket {
public:
    // Bytes asked for in one receive.
    static constexpr int ReceiveChunk = 1024;

    // Throws "INVALID_SOCKET" when the system gives no socket.
    Socket();
    Socket(const Socket& other);
    Socket& operator=(const Socket& other) = default;
    virtual ~Socket();

    // Closes the shared handle; 0 on success, -1 when it was closed already.
    int close();
    // Waits until this socket (or the other, when given) is readable: for
    // 1 microsecond with timeoutFlag 1, else without limit. Throws
    // "Error in select".
    void select(const Socket* other, int timeoutFlag);
    // The whole text in one send; an empty text sends nothing.
    void sendText(const std::string& text);
    // Everything available now, zero bytes included; with a limit, at most
    // that many bytes (the rest stays in the socket).
    std::string receiveAll(int limit = NoLimit);
    // Non-blocking receive into out: its length, 0 when nothing waits (out
    // untouched), -1 when the socket failed or the peer closed the
    // connection. A limit bounds what one poll takes.
    int poll(std::string& out, int limit = NoLimit);

    static constexpr int NoLimit = -1;

    // Every Socket object alive, copies included.
    static int liveCount();

protected:
    TcpSocket& handle() { return *handle_; }

private:
    std::shared_ptr<TcpSocket> handle_;
};
