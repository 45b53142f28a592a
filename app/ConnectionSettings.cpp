/*
 * Collects connection parameters through a chain of modal prompts, where the type chosen first
 * decides which later steps run. Local, Modem and CSD ask for a serial port, and the last two go
 * on to the phone questions; TCPIP, GPRS and CRALINK ask for a host and then, through askPort, a
 * port. Nothing is stored in the installation here: MyFrame hands the values to the controller
 * after a true result.
 */
#include "app/ConnectionSettings.h"

#include "app/Prompts.h"
#include "panels/toolkit/Text1252.h"
#include "document/CInstalacio.h"
#include "link/CLink.h"
#include "model/Helpers.h"
#include "panels/toolkit/ConnectionTypeLabels.h"
#include "platform/ComPorts.h"

#include <wx/msgdlg.h>

namespace {

const char* const TypeMessage = "Select connection type you want to use";
// Configure while connected stores what it asks for; the line open goes on
// as it was opened.
const char* const ConnectedTypeMessage =
    "Select connection type you want to use\n\n"
    "The connection in use keeps its settings until it is closed;\n"
    "what you choose here is used from the next Connect.";

// Yes or No into the flag; false for any other answer.
bool askYesNo(const char* message, const char* caption, bool& flag)
{
    const int answer = wxMessageBox(message, caption, wxYES_NO | wxCANCEL | wxICON_QUESTION);
    // Cancel leaves the flag untouched, so the caller must look at the result before using it.
    if (answer != wxYES && answer != wxNO) {
        return false;
    }
    flag = answer == wxYES;
    return true;
}

} // namespace

int ConnectionSettings::comPortNumber(const std::string& entry)
{
    // The size test keeps substr from throwing on an entry shorter than three characters. "COM7"
    // leaves "7" and gives 7; "COM" alone gives 0.
    return entry.size() > 3 ? stringToInt(entry.substr(3)) : 0;
}

bool ConnectionSettings::ask(const CInstalacio& installation, bool connected, Values& values)
{
    // Clears answers from an earlier call. The steps fill it as they go, so after a false result
    // it may be half filled and must not be used.
    values = Values();
    // Opened on the type the installation uses.
    const std::string typeLabel =
        Prompts::choose(connected ? ConnectedTypeMessage : TypeMessage, "Choose connection type",
                        ConnectionTypeLabels::all(), installation.getTipusConexio());
    if (typeLabel.empty()) {
        return false;
    }
    values.type = ConnectionTypeLabels::typeOf(typeLabel);
    const int type = values.type;

    if (type == ConnectionType::Local || type == ConnectionType::Modem || type == ConnectionType::CSD) {
        wxArrayString ports;
        // Only the label comes back from the prompt, and comPortNumber reads the number from its
        // fourth character on, so labels must keep a three-letter prefix.
        for (const ComPortEntry& port : ComPorts::list()) {
            ports.Add(toWx(port.label()));
        }
        const std::string port =
            Prompts::choose("COM Port (serial port) where modem or bus is connected", "Com Port", ports);
        if (port.empty()) {
            return false;
        }
        values.comPort = comPortNumber(port);
    }
    if (type == ConnectionType::Modem || type == ConnectionType::CSD) {
        // Named as the data form names the number.
        const bool modem = type == ConnectionType::Modem;
        values.phone = Prompts::text("Phone number to call", "Phone number",
                                     modem ? installation.getTelfConexio() : installation.getTelfConexioCSD(),
                                     modem ? "PSTN download phone number" : "Digital (CSD) download phone number");
        // An empty phone number ends the chain before the callback question is shown.
        if (values.phone.empty() || !askYesNo("Use callback mode?", "Callback mode", values.callback)) {
            return false;
        }
    }
    if (type == ConnectionType::Modem && !askYesNo("Llamada especial?", "Llamada especial", values.special)) {
        return false;
    }
    if (type == ConnectionType::TCPIP || type == ConnectionType::GPRS || type == ConnectionType::CRALINK) {
        const CDades& dades = installation.getDades();
        std::string host = dades.getIpDest();
        int port = dades.getIpPort();
        // Named as the data form names the host and the port.
        const char* hostLabel = "IP host";
        const char* portLabel = "TCP Port";
        // The plain TCP/IP host, port and labels read above stand unless the type has its own set.
        if (type == ConnectionType::GPRS) {
            host = dades.getIpGprsDest();
            port = dades.getIpGprsPort();
            hostLabel = "IP host (GPRS)";
            portLabel = "TCP Port (GPRS)";
        } else if (type == ConnectionType::CRALINK) {
            host = dades.getIpCraLnkDest();
            port = dades.getIpCraLnkPort();
            hostLabel = "IP host (CRA-LINK)";
            portLabel = "TCP Port (CRA-LINK)";
        }
        values.host = Prompts::text("Write IP address destination", "IP dest", host, hostLabel);
        if (values.host.empty()) {
            return false;
        }
        return askPort(portLabel, port, values.tcpPort);
    }
    // Local, Modem and CSD end here once their questions are answered.
    return true;
}

bool ConnectionSettings::askPort(const char* label, int port, int& result)
{
    // Text that is no port number is refused, and the port asked for again.
    for (;;) {
        // A refused entry is not kept: each round offers the original port again.
        const std::string portText = Prompts::text("Write IP port destination", "IP Port", intToString(port), label);
        if (portText.empty()) {
            return false;
        }
        if (readNumberUpTo(portText, LargestTcpPort, result)) {
            return true;
        }
        wxMessageBox(toWx(invalidValueText(portText, label, numberRangeText("a port number", LargestTcpPort))),
                     "Error", wxOK | wxCENTRE);
    }
}
