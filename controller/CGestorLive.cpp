// Reading the live state of a component: status block, clock, event pointer,
// coverage, outputs, relays, analog measures and wireless devices.

#include "controller/CGestor.h"

#include "controller/COperationFrame.h"
#include "controller/ControllerTexts.h"
#include "link/ProtocolCodes.h"
#include "model/CEstat.h"
#include "model/CEvents.h"
#include "model/CMesura.h"
#include "model/CModel.h"
#include "model/Helpers.h"

#include <vector>

namespace {

// The panel answers the state request only after a short rest.
constexpr int StateRequestPauseMs = 500;
// Shortest replies that carry the whole value.
constexpr int StateReplyBytes = 10;
constexpr int ClockReplyBytes = 9;
constexpr int SmallPointerReplyBytes = 4;
constexpr int LargePointerReplyBytes = 6;
// Rings up to this size keep their pointer in one byte.
constexpr int OneBytePointerSlots = 256;

} // namespace

// ---- the state block, clock, event pointer and coverage ----

bool CGestor::readState(bool localShortcut)
{
    CModel* component = addressedComponent();
    if (!component)
        return false;
    CEstat& state = component->getState();
    const std::string destination = component->getBusDir();

    // On the local bus the panel answers arm, disarm and bypass with its
    // fresh state: the caller has just sent one of them.
    if (!(localShortcut && link.getType() == ConnectionType::Local)) {
        sleep(StateRequestPauseMs);
        if (!protocol.buildStateRequest(destination) || !protocol.send()) {
            lastError = protocol.getLastError();
            return false;
        }
    }
    if (!protocol.waitReply(CommandCode::StateReply)) {
        lastError = protocol.getLastError();
        return false;
    }
    int count = 0;
    const unsigned char* data = protocol.getReplyData(count);
    if (count < StateReplyBytes) {
        lastError = ControllerText::IncorrectValue;
        return false;
    }
    component->setStatusBytes(data, static_cast<size_t>(count));
    if (!stepProgress(1, std::string()))
        return false;

    // Clock: a panel that does not answer keeps the clock shown before.
    if (!protocol.buildReadDateTime(destination) || !protocol.send()) {
        lastError = protocol.getLastError();
        return false;
    }
    const bool clockCame = waitMemoryReply(RamAddress::DateTime, CommandCode::DataRam, CommandCode::None);
    if (!clockCame && waitCancelled()) {
        lastError = ControllerText::Aborted;
        return false;
    }
    if (clockCame) {
        data = protocol.getReplyData(count);
        if (count < ClockReplyBytes) {
            lastError = ControllerText::IncorrectValue;
            return false;
        }
        state.setDateTime(data, static_cast<size_t>(count));
        if (!stepProgress(1, std::string()))
            return false;
    }

    // Event pointer: one byte for small rings, two (low first) for large.
    if (!protocol.buildReadEventPointer(destination) || !protocol.send()) {
        lastError = protocol.getLastError();
        return false;
    }
    const bool pointerCame = waitMemoryReply(RamAddress::EventPointer, CommandCode::DataRam, CommandCode::None);
    if (!pointerCame && waitCancelled()) {
        lastError = ControllerText::Aborted;
        return false;
    }
    if (pointerCame) {
        data = protocol.getReplyData(count);
        const int capacity = component->getEvents().getCapacity();
        const bool wide = capacity > OneBytePointerSlots;
        if (count < (wide ? LargePointerReplyBytes : SmallPointerReplyBytes)) {
            lastError = ControllerText::IncorrectValue;
            return false;
        }
        // A pointer outside the model's ring is kept as the panel gave it:
        // the event download refuses it, while the state itself stays good.
        const int pointer = wide ? data[4] + 256 * data[5] : data[3];
        state.setEventPointer(pointer);
        log.writeText("Event Pointer: " + intToString(pointer) + "\n");
        if (!stepProgress(1, std::string()))
            return false;
    }

    if (state.hasCoverage()) {
        if (!receiveCode(&state.getCoverageCode(), false))
            return false;
        state.setCoverageReceived(true);
    }
    return true;
}

// ---- outputs and relays ----

bool CGestor::liveReplies(int address, int wanted, std::vector<unsigned char>& bytes)
{
    // Live reads are never asked again: a panel that does not answer leaves
    // the record as it was, while replies that cannot be trusted, like a
    // Cancel, end the read.
    const Collected end = collectMemoryReplies(address, 0, wanted, bytes, CommandCode::DataRam);
    if (end == Collected::Disagreed)
        lastError = ControllerText::RepliesDisagree;
    return end != Collected::Disagreed && end != Collected::Cancelled;
}

bool CGestor::receiveSwitchStates(bool relays)
{
    CModel* component = addressedComponent();
    if (!component)
        return false;
    CEstat& state = component->getState();
    const int n = relays ? state.getRelayCount() : state.getOutputCount();
    if (n == 0)
        return true;
    const std::string destination = component->getBusDir();
    const bool built = relays ? protocol.buildReadRelayStates(destination, n)
                              : protocol.buildReadOutputStates(destination, n);
    if (!built || !protocol.send()) {
        lastError = protocol.getLastError();
        return false;
    }
    // The panel answers in frames of eight: every frame of this read is
    // taken here, so none is left for the next read to mistake for its own.
    std::vector<unsigned char> bytes;
    if (!liveReplies(relays ? RamAddress::Relays : RamAddress::Outputs, n, bytes))
        return false;
    if (bytes.empty())
        return true;
    for (size_t k = 0; k < bytes.size(); ++k) {
        CMesura* measure = relays ? state.findRelay(static_cast<int>(k)) : state.findOutput(static_cast<int>(k));
        if (measure)
            measure->setRaw(bytes[k]);
    }
    if (relays)
        state.computeRelays();
    else
        state.computeOutputs();
    // The map icons of outputs and relays show these values, not those of
    // the last state block.
    state.refreshMapElements();
    return stepProgress(1, std::string());
}

bool CGestor::receiveOutputStates()
{
    return receiveSwitchStates(false);
}

bool CGestor::receiveRelayStates()
{
    return receiveSwitchStates(true);
}

// ---- analog measures and wireless devices ----

bool CGestor::receiveAnalogMeasures()
{
    CModel* component = addressedComponent();
    if (!component)
        return false;
    CEstat& state = component->getState();
    const int n = state.getAnalogCount();
    if (n == 0)
        return true;
    if (!protocol.buildReadAnalogMeasures(component->getBusDir(), n) || !protocol.send()) {
        lastError = protocol.getLastError();
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!liveReplies(RamAddress::Analog, n, bytes))
        return false;
    if (bytes.empty())
        return true;
    // Measures whose byte did not come keep what they showed.
    for (size_t k = 0; k < bytes.size(); ++k) {
        if (CMesura* measure = state.findAnalog(static_cast<int>(k)))
            measure->setRaw(bytes[k]);
    }
    state.computeAnalogs();
    return stepProgress(1, std::string());
}

bool CGestor::receiveWirelessState()
{
    CModel* component = addressedComponent();
    if (!component)
        return false;
    CEstat& state = component->getState();
    // Four bitmaps of one bit per device: half as many bytes as devices.
    // Fewer than two devices leave no byte to ask for.
    const int wanted = state.getWirelessCount() / 2;
    if (wanted == 0)
        return true;
    if (!protocol.buildReadWirelessState(component->getBusDir(), state.getWirelessCount()) || !protocol.send()) {
        lastError = protocol.getLastError();
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!liveReplies(RamAddress::Wireless, wanted, bytes))
        return false;
    if (bytes.empty())
        return true;
    // Flags whose bytes did not come keep their values.
    state.setWirelessFlags(bytes.data(), bytes.size());
    return stepProgress(1, std::string());
}

// ---- Receive on the State item and its pages ----

void CGestor::forgetLiveState()
{
    installation.getMainComponent().getState().forgetReported();
    for (int i = 0; i < installation.getComponentCount(); ++i) {
        if (CModel* component = installation.getComponent(i))
            component->getState().forgetReported();
    }
    if (panelEdit && isLivePage(shownItem))
        panelEdit->showAll();
}

bool CGestor::isLivePage(TreeItemId item)
{
    const TreeItemKind kind = treeIndex.getKind(item);
    return kind == ItemState || kind == ItemStatePage;
}

bool CGestor::readShownPage(TreeItemId item)
{
    if (!panelEdit || !isLivePage(item))
        return true;
    // Nothing was read: a page read without a line is no success.
    if (!requireConnection())
        return false;
    if (refuseWhileBusy())
        return false;
    bool ok;
    {
        COperationFrame frame(*this);
        // The read is this period's refresh.
        frame.postponePoll();
        ok = receiveStateItem(item);
    }
    // What did arrive is shown, also when a later read failed.
    panelEdit->showAll();
    return ok;
}

bool CGestor::receiveStateItem(TreeItemId item)
{
    CEstat* state = treeIndex.getState(item);
    if (!state)
        return false;
    bool result = true;
    if (treeIndex.getKind(item) == ItemState) {
        result = readState(false);
        if (result && state->hasAnalog())
            result = receiveAnalogMeasures();
        if (result && state->hasOutputs())
            result = receiveOutputStates() && receiveRelayStates();
        if (result && state->hasWireless())
            result = receiveWirelessState();
        return result;
    }
    switch (treeIndex.getStatePage(item)) {
    case PageGeneral:
        result = readState(false);
        if (result && state->hasOutputs())
            result = receiveOutputStates() && receiveRelayStates();
        return result;
    case PageWireless:
        return receiveWirelessState();
    case PageOutputs:
        return receiveOutputStates();
    case PageAnalog:
        return receiveAnalogMeasures();
    case PageGraphic:
        return readState(false);
    default:
        return false;
    }
}
