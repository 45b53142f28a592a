// Remote commands to the panel: zone bypass, arming, outputs and relays, the
// phone test and the panel clock.

#include "controller/CGestor.h"

#include "controller/COperationFrame.h"
#include "controller/ControllerTexts.h"
#include "link/ProtocolCodes.h"
#include "model/CModel.h"
#include "model/Helpers.h"

#include <algorithm>
#include <ctime>

namespace {

const char* const SendingText = "Sending...";

// Dialog maximum of a state-changing command: its frames, then the state
// read back (state, clock, event pointer, coverage) and the outputs.
constexpr int ReadBackSteps = 4;
// Zones 1 to 8 travel in the first bypass frame, 9 to 16 in a second one.
constexpr int ZonesPerFrame = 8;
constexpr int LastIndex = 255;
constexpr int ClockBytes = 6;

} // namespace

template <typename Build>
bool CGestor::sendStateCommand(int frames, Build build)
{
    if (!addressedComponent())
        return false;
    if (refuseWhileBusy())
        return false;
    COperationFrame frame(*this);
    frame.postponePoll();
    // The dialog stays the controller's: the protocol's waits do not see it.
    frame.openDialog(SendingText, SendingText, frames + ReadBackSteps);
    const std::string destination = targetComponent()->getBusDir();
    for (int f = 0; f < frames; ++f) {
        if (!build(destination, f) || !protocol.send()) {
            lastError = protocol.getLastError();
            return false;
        }
        if (!stepProgress(1, std::string()))
            return false;
    }
    // A second frame that fails leaves the first applied by the panel; the
    // state is then not read back.
    if (!readState(true))
        return false;
    return receiveOutputStates();
}

bool CGestor::toggleZoneBypass(const std::vector<unsigned char>& mask, int zoneCount)
{
    const int frames = zoneCount > ZonesPerFrame ? 2 : 1;
    return sendStateCommand(frames, [&](const std::string& destination, int f) {
        // A mask shorter than the zones it names bypasses nothing more.
        const unsigned char bits = static_cast<size_t>(f) < mask.size() ? mask[static_cast<size_t>(f)] : 0;
        return protocol.buildZoneBypass(destination, bits, f == 0);
    });
}

bool CGestor::armAreas(unsigned char mask, bool arm)
{
    return sendStateCommand(1, [&](const std::string& destination, int) {
        return arm ? protocol.buildArm(destination, mask) : protocol.buildDisarm(destination, mask);
    });
}

bool CGestor::setSwitch(int index, bool on, bool relay)
{
    if (!addressedComponent())
        return false;
    // The panel takes one byte: any other number would switch another
    // output than the one the installer chose.
    if (index < 0 || index > LastIndex) {
        lastError = std::string(relay ? "Not valid relay " : "Not valid output ") + intToString(index);
        return false;
    }
    if (refuseWhileBusy())
        return false;
    bool sent;
    {
        COperationFrame frame(*this);
        frame.postponePoll();
        const std::string destination = targetComponent()->getBusDir();
        bool built;
        if (relay)
            built = on ? protocol.buildRelayEnable(destination, index) : protocol.buildRelayDisable(destination, index);
        else
            built = on ? protocol.buildOutputEnable(destination, index)
                       : protocol.buildOutputDisable(destination, index);
        sent = built && protocol.send();
        if (!sent)
            lastError = protocol.getLastError();
    }
    // The step belongs to the dialog of the page that runs a series of these.
    return sent && stepProgress(1, std::string());
}

bool CGestor::setOutput(int output, bool on)
{
    return setSwitch(output, on, false);
}

bool CGestor::setRelay(int relay, bool on)
{
    return setSwitch(relay, on, true);
}

bool CGestor::sendPhoneTest()
{
    if (!addressedComponent())
        return false;
    if (refuseWhileBusy())
        return false;
    // Busy, so that no keep-alive comes between the frame and its
    // acknowledgement.
    COperationFrame frame(*this);
    if (!protocol.buildPhoneTest(targetComponent()->getBusDir()) || !protocol.send()) {
        lastError = protocol.getLastError();
        return false;
    }
    return true;
}

bool CGestor::setDateTime(const unsigned char* clockBytes)
{
    return setClockOf(targetComponent(), clockBytes);
}

bool CGestor::setClockOf(CModel* component, const unsigned char* clockBytes)
{
    if (!requireConnection() || !mayAddress(component))
        return false;
    if (refuseWhileBusy())
        return false;
    COperationFrame frame(*this);
    unsigned char bytes[ClockBytes];
    if (clockBytes) {
        std::copy(clockBytes, clockBytes + ClockBytes, bytes);
    } else {
        const std::tm now = clock ? clock->localTime() : std::tm{};
        bytes[0] = static_cast<unsigned char>(now.tm_hour);
        bytes[1] = static_cast<unsigned char>(now.tm_min);
        bytes[2] = static_cast<unsigned char>(now.tm_sec);
        bytes[3] = static_cast<unsigned char>(now.tm_mday);
        bytes[4] = static_cast<unsigned char>(now.tm_mon + 1);
        bytes[5] = static_cast<unsigned char>(now.tm_year - 100);
    }
    const std::string destination = component->getBusDir();
    if (!protocol.buildSetDateTime(destination, bytes) || !protocol.send()) {
        lastError = protocol.getLastError();
        return false;
    }
    // The panel takes the new clock only when told to.
    if (!protocol.buildControl(destination, ControlCode::SetClock, false) || !protocol.send()) {
        lastError = protocol.getLastError();
        return false;
    }
    return true;
}
