// The work of the main window's two timers: the fast tick feeds the
// protocol, the slow tick keeps the connection alive or refreshes the live
// page shown, and closes the connection after three failures in a row.

#include "controller/CGestor.h"

#include "controller/COperationFrame.h"
#include "controller/ControllerTexts.h"

namespace {

constexpr int LinkTickMs = 20;
constexpr int FailedTicksToClose = 3;

} // namespace

void CGestor::onLinkTimer()
{
    if (!connected) {
        if (linkTimer)
            linkTimer->stop();
        return;
    }
    protocol.poll(LinkTickMs);
    // Between operations nobody else would notice a lost connection: the
    // protocol has stopped both timers. Its text tells the loss, and why
    // when the link gave the line up itself.
    if (frameDepth == 0 && !protocol.isStarted()) {
        lastError = protocol.getLastError();
        closeIfConnectionLost();
    }
}

bool CGestor::onPollTimer()
{
    if (!connected) {
        if (pollTimer)
            pollTimer->stop();
        return true;
    }
    if (busy)
        return true;
    COperationFrame frame(*this);
    const int period = pollTimer ? pollTimer->interval() : 0;
    if (pollTimer)
        pollTimer->stop();

    bool ok;
    bool pinged = false;
    // A live page of a component that frames may not reach is not refreshed:
    // the line is kept alive instead.
    if (monitoring && isAddressable(targetComponent())) {
        if (pollToggle) {
            pollToggle = false;
            ok = receiveOutputStates() && receiveRelayStates();
        } else {
            pollToggle = true;
            ok = readState(false);
        }
        if (ok && panelEdit)
            panelEdit->showAll();
    } else {
        pinged = true;
        ok = protocol.ping(protocol.getPingDestination());
        if (!ok)
            lastError = protocol.getLastError();
    }

    if (ok) {
        protocol.setPollFailures(0);
    } else {
        protocol.setPollFailures(protocol.getPollFailures() + 1);
    }
    // The link itself reported the connection gone: no use waiting for two
    // more ticks that would never come.
    const bool lost = !protocol.isStarted();
    if (lost || protocol.getPollFailures() >= FailedTicksToClose) {
        if (lost)
            lastError = protocol.getLastError();
        else if (pinged)
            lastError = ControllerText::ConnectionLost;
        link.disconnect();
        protocol.stop();
        if (pollTimer)
            pollTimer->stop();
        connected = false;
        announceConnection();
        return false;
    }
    if (pollTimer && period > 0)
        pollTimer->start(period);
    return true;
}
