// Opening and closing the connection to the panel: link settings, the ways
// of opening by connection type, the login and the end of the session.

#include "controller/CGestor.h"

#include "controller/COperationFrame.h"
#include "controller/ControllerTexts.h"
#include "link/Frame.h"
#include "link/ProtocolCodes.h"
#include "model/CModel.h"
#include "model/Helpers.h"

#include <algorithm>
#include <vector>

namespace {

const char* const NotConfiguredText = "Not enought configured parameters.";
const char* const StartFailedText = "Error when trying to start connection:\n";
const char* const StopFailedText = "Error when trying to stop connection:\n";
const char* const RefusedText = "Connection not accepted.\n Maybe the installator code is incorrect.\n";
const char* const CallbackRefusedText =
    "Callback not accepted.\n The option is not supported by the panel or\n the installator code is incorrect.";
const char* const SpecialCallText =
    "Special call:\nPlease press \"Cancel\" when you listen the ringtone\n and the program will call again.";
const char* const BroadcastDestination = "40";

constexpr int LoginSettleMs = 50;
constexpr int CallbackSettleMs = 1000;
constexpr int ApplySettleMs = 2000;
constexpr int EndSessionSettleMs = 500;

bool isSerialType(int type)
{
    return type == ConnectionType::Local || type == ConnectionType::Modem || type == ConnectionType::CSD;
}

} // namespace

bool CGestor::configureLink()
{
    const CDades& dades = installation.getDades();
    const int type = dades.getTipusConexio();
    if (!config.setConnectionType(type) || !link.setType(type))
        return false;
    // A flag left from an earlier session of another type must not turn this
    // connection into a callback or special call.
    if (type != ConnectionType::Modem && type != ConnectionType::CSD)
        link.setCallback(0);
    if (type != ConnectionType::Modem)
        link.setSpecialCall(0);
    if (isSerialType(type)) {
        int baud = stringToInt(config.getConnectionValue("baud"));
        if (type == ConnectionType::Local && dades.getBaudrate() != 0)
            baud = dades.getBaudrate();
        if (!link.setBaudRate(baud) ||
            !link.setDataBits(static_cast<unsigned>(stringToInt(config.getConnectionValue("bitsdata")))) ||
            !link.setStopBits(static_cast<unsigned>(stringToInt(config.getConnectionValue("bitsstop")))) ||
            !link.setParity(stringToInt(config.getConnectionValue("paritat"))) ||
            !link.setComPort(stringToInt(config.getConnectionValue("portcom"))))
            return false;
    }
    switch (type) {
    case ConnectionType::Modem:
        if (!link.setPhoneNumber(dades.getTelfConexio()) || !link.setCallback(dades.getCallback() ? 1 : 0) ||
            !link.setSpecialCall(dades.getEspecial() ? 1 : 0))
            return false;
        link.loadModemStrings(&config);
        break;
    case ConnectionType::CSD:
        if (!link.setPhoneNumber(dades.getTelfConexioCSD()) || !link.setCallback(dades.getCallback() ? 1 : 0))
            return false;
        link.loadModemStrings(&config);
        break;
    case ConnectionType::TCPIP:
        if (!link.setHost(dades.getIpDest()) || !link.setTcpPort(dades.getIpPort()))
            return false;
        break;
    case ConnectionType::GPRS:
        if (!link.setHost(dades.getIpGprsDest()) || !link.setTcpPort(dades.getIpGprsPort()))
            return false;
        break;
    case ConnectionType::CRALINK:
        if (!link.setHost(dades.getIpCraLnkDest()) || !link.setTcpPort(dades.getIpCraLnkPort()))
            return false;
        break;
    default:
        break;
    }
    return link.checkSettings();
}

bool CGestor::needsLinkSettings()
{
    // The link in use has its settings; they change only once it is closed.
    return !connected && !configureLink();
}

bool CGestor::setConnectionSettings(int type, int comPort, const std::string& phone, bool callback,
                                    bool special, const std::string& host, int tcpPort)
{
    if (type < ConnectionType::Local || type > ConnectionType::CRALINK) {
        lastError = "No valid connection type";
        return false;
    }
    // The link in use keeps its type and settings until it is closed: its
    // sends, receives and hang-up must go on the line that is open. What is
    // stored here is taken at the next Connect.
    if (!connected)
        link.setType(type);
    CDades& dades = installation.getDades();
    dades.setTipusConexio(type);
    config.setConnectionType(type);
    if (isSerialType(type))
        config.setConnectionValue("portcom", intToString(comPort));
    switch (type) {
    case ConnectionType::Modem:
    case ConnectionType::CSD:
        if (type == ConnectionType::Modem)
            dades.setTelfConexio(phone);
        else
            dades.setTelfConexioCSD(phone);
        dades.setCallback(callback);
        dades.setEspecial(special);
        break;
    case ConnectionType::TCPIP:
        dades.setIpDest(host);
        dades.setIpPort(tcpPort);
        break;
    case ConnectionType::GPRS:
        dades.setIpGprsDest(host);
        dades.setIpGprsPort(tcpPort);
        break;
    case ConnectionType::CRALINK:
        dades.setIpCraLnkDest(host);
        dades.setIpCraLnkPort(tcpPort);
        break;
    default:
        break;
    }
    return true;
}

void CGestor::closeAfterFailedConnect()
{
    link.setProgress(nullptr, nullptr);
    link.disconnect();
    protocol.setProgress(nullptr, nullptr);
    // Nothing may keep ticking for a connection that never came up.
    protocol.stop();
    connected = false;
    announceConnection();
}

bool CGestor::connect()
{
    if (connected)
        return true;
    if (refuseWhileBusy())
        return false;
    if (!configureLink()) {
        lastError = NotConfiguredText;
        return false;
    }
    // On the local bus, and in a modem's callback request, the login goes to
    // the main panel's own bus address.
    const int type = link.getType();
    const bool loginToMain = type == ConnectionType::Local || (type == ConnectionType::Modem && link.getCallback());
    if (loginToMain && !mayAddress(&installation.getMainComponent()))
        return false;
    // The panel reached now may not be the one the last connection reached:
    // nothing it reported then is shown as this one's.
    forgetLiveState();
    bool ok;
    {
        COperationFrame frame(*this);
        ok = connectBody(frame);
        if (!ok)
            closeAfterFailedConnect();
    }
    // Told once the dialog is gone and the login went through.
    announceConnection();
    // A live page shown meanwhile asks this panel at once. Its failure is
    // left to the refreshes, as when a page is opened; a line lost in it
    // leaves no connection to report.
    if (ok && !readShownPage(shownItem) && !connected)
        ok = false;
    return ok;
}

bool CGestor::connectBody(COperationFrame& frame)
{
    const int type = link.getType();
    const int maximum = link.getCallback() ? 10 : 5;
    frame.openDialog("Connecting...", "Connecting...", maximum, true);
    frame.lendToLink();
    CModel& main = installation.getMainComponent();

    bool open = false;
    if (link.getCallback()) {
        if (link.requestCallback()) {
            if (!stepProgress(1, "Asking for callback"))
                return false;
            if (type == ConnectionType::Modem) {
                // A data call answered by a login that asks the panel to
                // call back; then the modem hangs up.
                protocol.start(CProtocol::AddressByLinkType);
                frame.lendToProtocol();
                const bool answered =
                    protocol.buildLogin(main.getBusDir(), installation.getInstallerCode(), true) &&
                    protocol.send() &&
                    protocol.waitReply(CommandCode::LoginReply, CommandCode::DataEeprom, CommandCode::DataRam);
                // A login reply says yes or no in its first byte: a panel
                // that says no will not call.
                bool accepted = answered;
                if (answered && protocol.getReplyLength() > Frame::HeaderLength &&
                    protocol.getReply()[Frame::CommandIndex] == CommandCode::LoginReply) {
                    int count = 0;
                    const unsigned char* data = protocol.getReplyData(count);
                    accepted = count >= 1 && data[0] != 0;
                }
                // Only a panel that said no is said to refuse; a login that
                // got no answer says what became of it.
                const std::string unanswered = protocol.getLastError();
                frame.takeBackFromProtocol();
                protocol.stop();
                link.disconnect();
                if (!accepted) {
                    lastError = answered ? CallbackRefusedText : unanswered;
                    return false;
                }
            }
            if (!stepProgress(1, "Waiting call..."))
                return false;
            sleep(CallbackSettleMs);
            open = link.waitCallback();
        }
    } else if (link.getSpecialCall()) {
        if (prompt)
            prompt->message(SpecialCallText, std::string());
        open = link.connect();
        if (!open) {
            if (link.getLastError() != ControllerText::Aborted) {
                lastError = link.getLastError();
                return false;
            }
            // Cancel on hearing the ring tone: the panel now expects the
            // second call.
            frame.openDialog("Connecting...", "Connecting...", maximum, true);
            open = link.connect();
        }
    } else {
        open = link.connect();
    }
    if (!open) {
        lastError = StartFailedText + link.getLastError();
        return false;
    }
    connected = true;
    // The panel reached may not number its replies as the last one did.
    numberedStations.clear();
    targetComponent();
    if (!stepProgress(1, "Establishing..."))
        return false;

    protocol.start(CProtocol::AddressByLinkType);
    protocol.setPollFailures(0);
    frame.lendToProtocol();

    std::string destination;
    switch (type) {
    case ConnectionType::Local: destination = main.getBusDir(); break;
    case ConnectionType::Modem: destination = "00"; break;
    case ConnectionType::CSD: destination = "12"; break;
    case ConnectionType::TCPIP: destination = "15"; break;
    case ConnectionType::GPRS: destination = "12"; break;
    case ConnectionType::CRALINK: destination = "00"; break;
    default: break;
    }
    protocol.setPingDestination(destination);
    protocol.setMainStation(CProtocol::addressFromText(destination), CProtocol::addressFromText(main.getBusDir()));

    const std::string& code =
        type == ConnectionType::CRALINK ? installation.getCraLinkCode() : installation.getInstallerCode();
    // A login that got no acknowledgement was not refused: the line says
    // why (silence, damaged frames, a peer that is no panel).
    if (!protocol.buildLogin(destination, code, false) || !protocol.send()) {
        lastError = protocol.getLastError();
        return false;
    }
    // CRA LINK accepts with the acknowledgement alone.
    if (type != ConnectionType::CRALINK) {
        if (!protocol.waitReply(CommandCode::LoginReply, CommandCode::None, CommandCode::None)) {
            lastError = protocol.getLastError();
            return false;
        }
        // The local bus answers the login without saying yes or no.
        if (type != ConnectionType::Local) {
            int count = 0;
            const unsigned char* data = protocol.getReplyData(count);
            if (count < 1 || data[0] == 0) {
                lastError = RefusedText;
                return false;
            }
        }
    }
    sleep(LoginSettleMs);
    // The site's time is the main panel's, whatever component the installer
    // selected last. A panel that does not take the clock is still
    // connected; a line lost on the way is no connection at all.
    if (!nested([this, &main] { return setClockOf(&main, nullptr); }) && !protocol.isStarted())
        return false;
    if (!stepProgress(1, "Connected"))
        return false;
    // The line may have closed right after the last answer: what it holds
    // now is read before the connection is reported made.
    protocol.poll(0);
    if (!protocol.isStarted()) {
        lastError = protocol.getLastError();
        return false;
    }
    return true;
}

std::vector<CProtocol::MemoryPlace> CGestor::probePlacesOf(unsigned char station)
{
    // A byte of a code a station's model lists is one the station answers a
    // read of: the main panel, an expander, a keypad group. The main panel
    // is also reached at the connection's own address. A component or group
    // whose bus address names no station is reached by nothing, and lends
    // its places to no other station.
    constexpr size_t PlacesWanted = 8;
    std::vector<CProtocol::MemoryPlace> places;
    const auto stationOf = [](const std::string& busDir) { return hexToInt(busDir) & StationAddress::Mask; };
    CModel& mainComponent = installation.getMainComponent();
    const bool atMain = connected && !protocol.getPingDestination().empty() &&
                        CProtocol::addressFromText(protocol.getPingDestination()) == station &&
                        isAddressable(&mainComponent);
    std::vector<CModel*> components{&mainComponent};
    for (int i = 0; i < installation.getComponentCount(); ++i)
        components.push_back(installation.getComponent(i));
    for (CModel* component : components) {
        if (!isAddressable(component))
            continue;
        const int own = stationOf(component->getBusDir());
        for (int g = 0; g < component->getGroupCount() && places.size() < PlacesWanted; ++g) {
            const CGrup* group = component->getGroup(g);
            if (!group || (group->hasBusDir() && !isBusAddress(group->getBusDir())))
                continue;
            const int groupStation = group->hasBusDir() ? stationOf(group->getBusDir()) : own;
            if (groupStation != station && !(atMain && component == &mainComponent && groupStation == own))
                continue;
            for (int k = 0; k < group->getCodeCount() && places.size() < PlacesWanted; ++k) {
                CCodi* code = group->getCode(k);
                if (!code || code->getAddress().empty() || !isHex(code->getAddress()) ||
                    (code->getMemory() != CCodi::MemoryRam && code->getMemory() != CCodi::MemoryEeprom))
                    continue;
                const int first = hexToInt(code->getAddress()) + code->getOffset();
                for (int b = 0; b < code->updateSize() && places.size() < PlacesWanted; ++b) {
                    const CProtocol::MemoryPlace place{code->getMemory() == CCodi::MemoryRam, first + b};
                    const bool known = std::any_of(places.begin(), places.end(), [&](const auto& p) {
                        return p.ram == place.ram && p.address == place.address;
                    });
                    if (!known)
                        places.push_back(place);
                }
            }
        }
    }
    // Programming memory first: reading it never moves anything a panel
    // keeps in its RAM.
    std::stable_partition(places.begin(), places.end(), [](const auto& p) { return !p.ram; });
    return places;
}

bool CGestor::disconnect()
{
    if (!connected)
        return true;
    if (refuseWhileBusy())
        return false;
    COperationFrame frame(*this);
    // Every device of the bus applies what it was sent, then the session ends.
    if (!protocol.buildApply(BroadcastDestination, true) || !protocol.send()) {
        lastError = protocol.getLastError();
        closeAfterFailedConnect();
        return false;
    }
    sleep(ApplySettleMs);
    if (!protocol.buildEndSession(BroadcastDestination) || !protocol.send()) {
        lastError = protocol.getLastError();
        closeAfterFailedConnect();
        return false;
    }
    sleep(EndSessionSettleMs);
    connected = false;
    const bool closed = link.disconnect();
    protocol.stop();
    announceConnection();
    if (!closed) {
        lastError = StopFailedText + link.getLastError();
        return false;
    }
    return true;
}
