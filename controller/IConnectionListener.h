#pragma once
// Who must know at once whether a panel connection is open: the main window,
// whose title and tools name the connection. The controller tells it on every
// change, whichever road made it (Connect, Disconnect, a line lost during a
// page's command, at a timer tick or during a download).

class IConnectionListener {
public:
    virtual ~IConnectionListener() = default;
    virtual void connectionChanged(bool connected) = 0;
};
