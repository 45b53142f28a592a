#pragma once
// One controller connected to one simulated panel with the sample main
// panel's model, either over the simulator's in-process line in virtual time
// or over a real line (a pseudo-terminal on the local bus, a loopback socket
// for TCP) with the real clock.
//
// measureAgainstFloor runs an operation both ways: the virtual run is the
// floor, the time the program's own waits add up to (the pauses before
// requests and after replies, the wait slices, the transmit times of the
// bytes on the line), since there the panel answers at once and the clock
// moves only by the program's sleeps; the real run is the measurement. The
// figure that matters is measured / floor.

#include "controller/CGestor.h"
#include "link/CLink.h"
#include "model/CModel.h"
#include "platform/SystemClock.h"
#include "platform/VirtualClock.h"
#include "bench/Standing.h"
#include "tests/controller/Fakes.h"
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/CSimPty.h"
#include "tools/panelsim/CSimStream.h"
#include "tools/panelsim/CSimTcpServer.h"
#include "tools/panelsim/SimModel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

enum class BenchLine { Local, Tcp };

// "on the local bus", "over TCP": where a figure was measured.
inline const char* lineName(BenchLine line)
{
    return line == BenchLine::Local ? "on the local bus" : "over TCP";
}

// In the short run the test suites make (shortRun(), bench/Standing.h) each
// benchmark does a small part of its work on the real line, enough to show
// that it still builds, connects and runs through, in seconds.

// On a clean line the program may spend at most this much over the floor.
constexpr double FloorAllowancePercent = 2.0;

class PanelRig {
public:
    // Readies the panel and the installation before the connection is made.
    using Setup = std::function<void(PanelRig&)>;
    // The operation measured; false (with the controller's last error) when
    // it failed.
    using Operation = std::function<bool(PanelRig&)>;

    PanelRig(BenchLine line, bool virtualTime, const Setup& setup) : virtual_(virtualTime)
    {
        std::string error;
        SimModel::load(panel, std::string(KESTRIN_DATA) + "/models/" + MainModel + "-" + MainVersion + ".xml", 0,
                       error);
        gestor.log.setTextCtrl(&pane_);
        gestor.treeCtrl = &tree;
        gestor.panelEdit = &page_;
        gestor.linkTimer = &linkTimer_;
        gestor.pollTimer = &pollTimer_;
        gestor.app = &pump_;
        gestor.progressFactory = &progress_;
        gestor.clock = virtual_ ? static_cast<IClock*>(&virtualClock_) : &SystemClock::instance();
        gestor.log.setClock(gestor.clock);
        gestor.initGui();
        gestor.newInstallation(MainModel, MainVersion);
        if (setup)
            setup(*this);

        if (line == BenchLine::Local) {
            gestor.setConnectionSettings(ConnectionType::Local, LocalComPort, "", false, false, "", 0);
            gestor.config.setConnectionValue("baud", "9600");
            gestor.config.setConnectionValue("bitsdata", "8");
            gestor.config.setConnectionValue("bitsstop", "0");
            gestor.config.setConnectionValue("paritat", "0");
        }
        if (virtual_) {
            stream_ = std::make_unique<CSimStream>(panel, virtualClock_);
            gestor.link.setTestStream(stream_.get());
            if (line == BenchLine::Tcp)
                gestor.setConnectionSettings(ConnectionType::TCPIP, 0, "", false, false, "127.0.0.1", 10001);
        } else if (line == BenchLine::Local) {
            pty_ = std::make_unique<CSimPty>(panel);
            pty_->open();
            const std::string port = "ports/COM" + std::to_string(LocalComPort);
            std::filesystem::remove(port);
            pty_->linkAs(port);
        } else {
            server_ = std::make_unique<CSimTcpServer>(panel);
            server_->start("127.0.0.1", 0);
            gestor.setConnectionSettings(ConnectionType::TCPIP, 0, "", false, false, "127.0.0.1", server_->port());
        }
        connected_ = gestor.connect();
    }

    ~PanelRig()
    {
        if (connected_)
            gestor.disconnect();
    }
    PanelRig(const PanelRig&) = delete;
    PanelRig& operator=(const PanelRig&) = delete;

    bool connected() const { return connected_; }
    const std::string& error() const { return gestor.getLastError(); }
    CModel& main() { return gestor.installation.getMainComponent(); }
    // The main component's tree item.
    TreeItemId mainItem() const { return tree.child(tree.root, gestor.installation.getMainComponent().getDescr()); }

    // Runs the operation; ms by the rig's clock.
    double time(const Operation& operation, bool& ok)
    {
        const auto realStart = std::chrono::steady_clock::now();
        const int64_t virtualStart = virtualClock_.now();
        ok = operation(*this);
        if (virtual_)
            return static_cast<double>(virtualClock_.now() - virtualStart);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - realStart).count();
    }

    static constexpr const char* MainModel = "KX100";
    static constexpr const char* MainVersion = "2";

    CPanelSim panel;
    FakeTree tree;
    CGestor gestor;

private:
    static constexpr int LocalComPort = 7;

    bool virtual_;
    VirtualClock virtualClock_;
    std::unique_ptr<CSimStream> stream_;
    std::unique_ptr<CSimPty> pty_;
    std::unique_ptr<CSimTcpServer> server_;
    StringLogSink pane_;
    FakePage page_;
    FakeTimer linkTimer_;
    FakeTimer pollTimer_;
    FakePump pump_;
    FakeProgressFactory progress_;
    bool connected_ = false;
};

// The standing line of a run against the floor.
inline void standAgainstFloor(const std::string& label, double floor, double measured)
{
    const double over = floor > 0 ? (measured / floor - 1) * 100 : 0;
    Standing::add(label, Standing::number(measured) + " ms",
                  Standing::number(over < 0 ? -over : over) + " % " + (over < 0 ? "below" : "above") +
                      " the protocol floor of " + Standing::number(floor) + " ms, " +
                      (over <= FloorAllowancePercent ? "within" : "beyond") + " the " +
                      Standing::number(FloorAllowancePercent, 0) + " % allowed");
}

// Runs prepare and then operation in virtual time (the floor), then on the
// real line for every iteration, and reports floor_ms, measured_ms and ratio,
// and its standing line under label.
inline void measureAgainstFloor(benchmark::State& state, const std::string& label, BenchLine line,
                                const PanelRig::Setup& setup, const PanelRig::Operation& prepare,
                                const PanelRig::Operation& operation)
{
    Standing::missing(label);
    double floor = 0;
    {
        PanelRig rig(line, true, setup);
        if (!rig.connected()) {
            state.SkipWithError(("virtual connect: " + rig.error()).c_str());
            return;
        }
        bool ok = !prepare || prepare(rig);
        if (ok)
            floor = rig.time(operation, ok);
        if (!ok) {
            state.SkipWithError(("virtual run: " + rig.error()).c_str());
            return;
        }
    }
    PanelRig rig(line, false, setup);
    if (!rig.connected()) {
        state.SkipWithError(("connect: " + rig.error()).c_str());
        return;
    }
    if (prepare && !prepare(rig)) {
        state.SkipWithError(("prepare: " + rig.error()).c_str());
        return;
    }
    double measured = 0;
    for (auto _ : state) {
        bool ok = false;
        measured = rig.time(operation, ok);
        if (!ok) {
            state.SkipWithError(("run: " + rig.error()).c_str());
            return;
        }
        state.SetIterationTime(measured / 1000.0);
    }
    state.counters["floor_ms"] = floor;
    state.counters["measured_ms"] = measured;
    state.counters["ratio"] = floor > 0 ? measured / floor : 0;
    standAgainstFloor(label, floor, measured);
}
