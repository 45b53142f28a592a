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
    // Everything available now, zero bytes included.
    std::string receiveAll();
    // Non-blocking receive into out: its length, 0 when nothing waits (out
    // untouched), -1 when the socket failed or the peer closed the
    // connection.
    int poll(std::string& out);

    // Every Socket object alive, copies included.
    static int liveCount();

protected:
    TcpSocket& handle() { return *handle_; }

private:
    std::shared_ptr<TcpSocket> handle_;
};
