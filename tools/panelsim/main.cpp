// kestrin-panelsim: a simulated panel for trying the program without
// hardware. It serves TCP on 127.0.0.1 and/or a pseudo-terminal (with a
// modem in front of the panel when asked) until interrupted, with the line
// faults its switches ask for.

#include "model/Helpers.h"
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/CSimMemoryKeeper.h"
#include "tools/panelsim/CSimModem.h"
#include "tools/panelsim/CSimPty.h"
#include "tools/panelsim/CSimTcpServer.h"
#include "tools/panelsim/SimFaultSwitches.h"
#include "tools/panelsim/SimMemoryFile.h"
#include "tools/panelsim/SimModel.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace {

// Events waiting in the ring when the demo starts.
constexpr int DemoEvents = 6;

volatile std::sig_atomic_t stopRequested = 0;

// The main thread looks for a stop every tick and writes the panel's memory
// every MemoryTicks ticks when it changed: a panel killed outright loses at
// most the last second.
constexpr int TickMs = 100;
constexpr int MemoryTicks = 10;

// The panel warnings' byte in the state reply's status block.
constexpr size_t WarningsByte = 7;

void onSignal(int)
{
    stopRequested = 1;
}

void usage()
{
    std::cerr << "usage: kestrin-panelsim --model FILE [--tcp HOST:PORT] [--pty] [--modem]\n"
                 "                        [--com N] [--ports DIR] [--installer-code CODE]\n"
                 "                        [--fresh-installer-code CODE]\n"
                 "                        [--expander FILE] [--memory FILE] [--warnings BITS] [FAULT...]\n"
                 "  --tcp HOST:PORT       serve TCP (host 127.0.0.1; port 0 lets the system choose)\n"
                 "  --pty                 serve a pseudo-terminal and print its path\n"
                 "  --modem               put a modem in front of the panel on the pseudo-terminal\n"
                 "  --com N               link DIR/COM<N> to the pseudo-terminal (DIR: --ports, default ports)\n"
                 "  --installer-code CODE the installer code the panel starts with (default: the model's);\n"
                 "                        a code the program sends replaces it\n"
                 "  --fresh-installer-code CODE  the same, only when the panel starts afresh: no --memory\n"
                 "                        file, or one set aside; a memory file read keeps its own code\n"
                 "  --expander FILE       a further bus component from its model file\n"
                 "  --memory FILE         keep the panel's memory in FILE between runs: read at start\n"
                 "                        when it is there, written as it changes and at the end\n"
                 "  --warnings BITS       panel warnings the state reports, bit numbers 0-7 with commas\n"
                 "                        between (0 fire pre-alarm, 1 date/time not set, 2 no power\n"
                 "                        supply, 3 low battery, 4 failures, 5 route in, 6 route out,\n"
                 "                        7 alarm memory)\n"
                 "Faults (N: how many frames they spoil, from the first):\n";
    SimFaultSwitches::printHelp(std::cerr);
}

// "3,7" gives bits 3 and 7 of the warnings byte; false for anything but
// bit numbers 0 to 7 with commas between.
bool parseWarnings(const std::string& text, unsigned char& mask)
{
    mask = 0;
    size_t at = 0;
    for (;;) {
        const size_t comma = text.find(',', at);
        const std::string bit = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (bit.size() != 1 || bit[0] < '0' || bit[0] > '7')
            return false;
        mask = static_cast<unsigned char>(mask | 1 << (bit[0] - '0'));
        if (comma == std::string::npos)
            return true;
        at = comma + 1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string modelPath;
    std::string tcp;
    std::string portsDir = "ports";
    std::string installerCode;
    std::string freshInstallerCode;
    CPanelSim::Faults faults;
    std::string expander;
    std::string memoryPath;
    std::string warnings;
    bool warningsGiven = false;
    bool pty = false;
    bool modem = false;
    int com = -1;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--model") modelPath = value();
        else if (arg == "--tcp") tcp = value();
        else if (arg == "--pty") pty = true;
        else if (arg == "--modem") modem = true;
        else if (arg == "--com") com = std::atoi(value().c_str());
        else if (arg == "--ports") portsDir = value();
        else if (arg == "--installer-code") installerCode = value();
        else if (arg == "--fresh-installer-code") freshInstallerCode = value();
        else if (arg == "--expander") expander = value();
        else if (arg == "--memory") memoryPath = value();
        else if (arg == "--warnings") { warnings = value(); warningsGiven = true; }
        else if (const SimFaultSwitches::Switch* fault = SimFaultSwitches::find(arg)) {
            std::string error;
            if (!SimFaultSwitches::apply(*fault, fault->value ? value() : std::string(), faults, error)) {
                std::cerr << error << "\n";
                return 2;
            }
        } else {
            usage();
            return arg == "--help" || arg == "-h" ? 0 : 2;
        }
    }
    for (const std::string& clash : SimFaultSwitches::unreadable(faults))
        std::cerr << "Warning: " << clash << "\n";
    if (modelPath.empty() || (tcp.empty() && !pty)) {
        usage();
        return 2;
    }
    for (const auto& [name, code] : {std::pair{"--installer-code", installerCode},
                                     std::pair{"--fresh-installer-code", freshInstallerCode}}) {
        if (!code.empty() && (code.size() != 4 || !isHex(code))) {
            std::cerr << name << " takes four hexadecimal digits, not \"" << code << "\"\n";
            return 2;
        }
    }
    unsigned char warningBits = 0;
    if (warningsGiven && !parseWarnings(warnings, warningBits)) {
        std::cerr << "--warnings takes bit numbers from 0 to 7 with commas between, not \"" << warnings << "\"\n";
        return 2;
    }

    CPanelSim panel;
    std::string error;
    if (!SimModel::load(panel, modelPath, 0, error, DemoEvents)) {
        std::cerr << error << "\n";
        return 1;
    }
    if (!expander.empty()) {
        // Placed after the stations the main model brought, at 02 until its
        // own model names its address.
        const int index = panel.addComponent(0x02);
        if (!SimModel::load(panel, expander, index, error, DemoEvents)) {
            std::cerr << error << "\n";
            return 1;
        }
    }

    // What the panel kept from its last run, over the model's defaults; a
    // code given here is one more thing written into it. The memory belongs
    // to a panel built from these models.
    auto fileName = [](const std::string& path) { return std::filesystem::path(path).filename().string(); };
    const std::string panelName = fileName(modelPath) + (expander.empty() ? "" : " + " + fileName(expander));
    bool fresh = true;
    if (!memoryPath.empty()) {
        switch (SimMemoryFile::load(panel, memoryPath, panelName, error)) {
        case SimMemoryFile::Loaded::Refused:
            std::cerr << error << "\n";
            return 1;
        case SimMemoryFile::Loaded::SetAside:
            std::cerr << error << (freshInstallerCode.empty() ? "" : ", installer code " + freshInstallerCode) << "\n";
            break;
        case SimMemoryFile::Loaded::Absent:
            break;
        case SimMemoryFile::Loaded::Restored:
            fresh = false;
            break;
        }
    }
    if (fresh && !freshInstallerCode.empty())
        panel.setInstallerCode(freshInstallerCode);
    // Written where the model keeps the code, as though the program had sent
    // it: the panel's memory holds the code from then on.
    if (!installerCode.empty())
        panel.setInstallerCode(installerCode);

    // Before any line is served: no other thread reads them yet.
    panel.faults() = faults;
    // The main panel's warnings, as its state reply reports them: the
    // status block's eighth byte.
    if (warningBits != 0) {
        CPanelSim::Bytes status = panel.statusBlock();
        status[WarningsByte] = warningBits;
        panel.setStatusBlock(status);
    }

    std::unique_ptr<CSimTcpServer> server;
    if (!tcp.empty()) {
        std::string host = "127.0.0.1";
        std::string port = tcp;
        size_t colon = tcp.rfind(':');
        if (colon != std::string::npos) {
            host = tcp.substr(0, colon);
            port = tcp.substr(colon + 1);
        }
        server = std::make_unique<CSimTcpServer>(panel);
        if (!server->start(host, std::atoi(port.c_str()))) {
            std::cerr << server->lastError() << "\n";
            return 1;
        }
        std::cout << "TCP: " << host << ":" << server->port() << std::endl;
    }

    CSimModem modemFront(panel);
    std::unique_ptr<CSimPty> line;
    if (pty) {
        line = modem ? std::make_unique<CSimPty>(modemFront) : std::make_unique<CSimPty>(panel);
        if (!line->open()) {
            std::cerr << line->lastError() << "\n";
            return 1;
        }
        std::cout << "PTY: " << line->path() << (modem ? " (modem)" : "") << std::endl;
        if (com >= 0) {
            std::string link = portsDir + "/COM" + std::to_string(com);
            if (!line->linkAs(link)) {
                std::cerr << "Cannot link " << link << ": " << line->lastError() << "\n";
                return 1;
            }
            std::cout << "COM" << com << ": " << link << std::endl;
        }
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    CSimMemoryKeeper memory(panel, memoryPath, panelName);
    for (int tick = 0; !stopRequested; ++tick) {
        if (tick % MemoryTicks == 0)
            memory.keep();
        std::this_thread::sleep_for(std::chrono::milliseconds(TickMs));
    }
    // No line changes the memory once they are closed.
    server.reset();
    line.reset();
    memory.keep();
    return 0;
}
