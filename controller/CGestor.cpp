#include "controller/CGestor.h"

#include "controller/COperationFrame.h"
#include "controller/ControllerTexts.h"
#include "model/CEstat.h"
#include "model/CEvents.h"
#include "model/CFlashGrup.h"
#include "model/CGrup.h"
#include "model/CModel.h"
#include "model/Helpers.h"
#include "platform/SystemClock.h"

namespace {

// Largest reply chunk of the event download, in bytes.
constexpr int EventChunkBytes = 64;

} // namespace

CGestor::CGestor(IPrompt* prompt) : prompt(prompt), clock(&SystemClock::instance())
{
    if (!config.loadOrShipped()) {
        // Start-up goes on with the settings the program ships.
        if (prompt)
            prompt->message(config.getError(), "Error");
    }
    protocol.setLog(&log);
    protocol.setProbePlaces([this](unsigned char station) { return probePlacesOf(station); });
    link.setLog(&log);
}

CGestor::~CGestor()
{
    // The window that listens is being taken down, and its page with it.
    connectionListener = nullptr;
    panelEdit = nullptr;
    if (connected)
        disconnect();
    // Members go in reverse order, the link before the protocol, and the
    // timers are the window's: the protocol must reach neither any more.
    protocol.stop();
    protocol.setTimers(nullptr, nullptr);
    protocol.setLink(nullptr);
}

void CGestor::initGui()
{
    if (treeCtrl) {
        for (int picture = 0; picture < TreeImageCount; ++picture)
            treeIcons[picture] = treeCtrl->addImage(static_cast<TreeImage>(picture));
    }
    treeIndex.setTreeCtrl(treeCtrl);
    protocol.setLink(&link);
    protocol.setTimers(linkTimer, pollTimer);
    protocol.setEventPump(app);
    protocol.setClock(clock);
    link.setEventPump(app);
    link.setClock(clock);
}

bool CGestor::isModified()
{
    return installation.isModified();
}

bool CGestor::stepProgress(int n, const std::string& text)
{
    if (!progressDialog) {
        if (app)
            app->yield();
        return true;
    }
    progressCount += n;
    if (!progressDialog->update(progressCount, text)) {
        lastError = ControllerText::Aborted;
        return false;
    }
    return true;
}

bool CGestor::checkAbort()
{
    if (!progressDialog) {
        if (app)
            app->yield();
        return true;
    }
    if (!progressDialog->update(progressCount, std::string())) {
        lastError = ControllerText::Aborted;
        return false;
    }
    return true;
}

int CGestor::countGroupCodes(CGrup* group, bool receive)
{
    if (!group)
        return 0;
    if (receive ? group->isNoRecv() : group->isNoSend())
        return 0;
    int count = group->getCodeCount();
    for (int i = 0; i < group->getSubgroupCount(); ++i)
        count += countGroupCodes(group->getSubgroup(i), receive);
    return count;
}

int CGestor::countSteps(TreeItemId item, bool receive)
{
    switch (treeIndex.getKind(item)) {
    case ItemGroup:
        return countGroupCodes(treeIndex.getGroup(item), receive);
    case ItemComponent: {
        // The item's own component: selecting it made it current, but a
        // caller may count before selecting.
        CModel* component = treeIndex.getComponent(item);
        return component ? countGroupCodes(&component->getRootGroup(), receive) : -1;
    }
    case ItemState:
        return receive ? 6 : 0;
    case ItemStatePage:
        if (!receive)
            return 0;
        switch (treeIndex.getStatePage(item)) {
        case PageGeneral: return 4;
        case PageWireless: return 1;
        case PageOutputs: return 1;
        case PageAnalog: return 1;
        case PageGraphic: return 3;
        default: return 0;
        }
    case ItemEvents: {
        if (!receive)
            return 0;
        CEvents* events = treeIndex.getEvents(item);
        CModel* component = treeIndex.getComponent(item);
        if (!events || !component)
            return -1;
        int waiting;
        if (events->receiveAll) {
            waiting = events->getCapacity();
        } else {
            waiting = component->getState().getEventPointer() - events->getReadPointer();
            if (waiting < 0)
                waiting += events->getCapacity();
        }
        if (waiting <= 0)
            return 1;
        // A record wider than a chunk, or none at all, still takes one
        // record per chunk.
        int perChunk = 1;
        const int bytes = events->getBytesPerEvent();
        if (bytes > 0 && bytes <= EventChunkBytes)
            perChunk = EventChunkBytes / bytes;
        return waiting / perChunk + 2;
    }
    case ItemFlashGroup: {
        CFlashGrup* flash = treeIndex.getFlashGroup(item);
        if (!flash)
            return -1;
        if (flash->getKind() == CFlashGrup::KindTable)
            return static_cast<int>(
                (static_cast<long long>(flash->getElementCount()) * flash->getBytesPerElement() + 15) / 16);
        return receive ? 0 : static_cast<int>((static_cast<long long>(flash->getSelectedLength()) + 15) / 16);
    }
    default:
        return -1;
    }
}

bool CGestor::refuseWhileBusy()
{
    if (allowNested) {
        // Only the call nested() makes; what arrives during its waits is
        // refused again.
        allowNested = false;
        return false;
    }
    // A controller operation is waiting further down the stack: this call
    // comes from an event dispatched during that wait. A page that raised
    // busy around its own series of commands has no frame open between them.
    if (busy && frameDepth > 0) {
        lastError = ControllerText::Busy;
        return true;
    }
    return false;
}

bool CGestor::requireConnection()
{
    if (connected)
        return true;
    lastError = ControllerText::NotConnected;
    return false;
}

CModel* CGestor::targetComponent()
{
    if (!currentComponent)
        currentComponent = &installation.getMainComponent();
    return currentComponent;
}

std::string CGestor::componentName(const CModel& component)
{
    return component.getDescr().empty() ? component.getModelId() : component.getDescr();
}

std::string CGestor::noStationText(const std::string& owner, const std::string& busDir)
{
    if (busDir.empty())
        return owner + " has no bus address: nothing is sent to it";
    return owner + " has bus address " + busDir + ", which names no station (" + BusAddressForm +
           "): nothing is sent to it";
}

bool CGestor::isAddressable(const CModel* component)
{
    return component && isBusAddress(component->getBusDir());
}

bool CGestor::mayAddress(const CModel* component)
{
    if (!component || isAddressable(component))
        return true;
    lastError = noStationText("Component " + componentName(*component), component->getBusDir());
    return false;
}

bool CGestor::mayAddressOwnBusDir(const std::string& busDir, const std::string& owner)
{
    if (busDir.empty() || isBusAddress(busDir))
        return true;
    lastError = noStationText(owner, busDir);
    return false;
}

CModel* CGestor::addressedComponent()
{
    if (!requireConnection())
        return nullptr;
    CModel* component = targetComponent();
    return mayAddress(component) ? component : nullptr;
}

void CGestor::postponePoll()
{
    if (!pollTimer)
        return;
    // A timer the protocol stopped after a read error stays stopped.
    if (!pollTimer->isRunning())
        return;
    const int period = pollTimer->interval();
    pollTimer->stop();
    pollTimer->start(period);
}

void CGestor::sleep(int milliseconds)
{
    if (clock)
        clock->sleep(milliseconds);
}

void CGestor::closeIfConnectionLost()
{
    if (!connected || protocol.isStarted())
        return;
    // A request made after the line went was refused as not connected: the
    // installer is told what happened to the line instead.
    if (lastError == ControllerText::NotConnected)
        lastError = ControllerText::ConnectionLost;
    link.disconnect();
    connected = false;
    announceConnection();
}

void CGestor::announceConnection()
{
    if (announcedConnected == connected)
        return;
    announcedConnected = connected;
    // Without a line nothing says what the panel is doing now: the last
    // values it reported are no longer its present state.
    if (!connected)
        forgetLiveState();
    if (connectionListener)
        connectionListener->connectionChanged(connected);
}
