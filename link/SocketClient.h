#pragma once
// A socket connected to a host at construction: the panel's TCP/IP, GPRS or
// CRA LINK end.

#include "link/Socket.h"

#include <string>

class SocketClient : public Socket {
public:
    // An unreachable host must not hold the window for ever.
    static constexpr int ConnectTimeoutMs = 10000;

    // Resolves host (a name or a dotted IPv4 address) and connects; throws
    // the system's text for the cause when either fails, leaving nothing
    // open behind.
    SocketClient(const std::string& host, int port);
    ~SocketClient() override = default;
};
