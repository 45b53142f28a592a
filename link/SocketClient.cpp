#include "link/SocketClient.h"

#include "platform/TcpSocket.h"

SocketClient::SocketClient(const std::string& host, int port)
{
    std::string error;
    if (!handle().connect(host, port, ConnectTimeoutMs, error))
        throw error;
}
