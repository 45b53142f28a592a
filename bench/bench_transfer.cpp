// Receive, Send and Verify of the sample main panel's whole programming
// against the panel simulator, on the local bus (a real pseudo-terminal) and
// over TCP (a real loopback socket), with the real clock.
//
// The floor of each run is the time the program's own waits add up to: the
// same operation against the simulator's in-process line in virtual time,
// where the panel answers at once and the clock only moves by the program's
// sleeps (the pauses before requests, the wait slices, the transmit times of
// the bytes on the line). The figure that matters is measured / floor.

#include "controller/CGestor.h"
#include "link/CLink.h"
#include "model/CGrup.h"
#include "model/CModel.h"
#include "model/Helpers.h"
#include "platform/SystemClock.h"
#include "platform/VirtualClock.h"
#include "tests/controller/Fakes.h"
#include "tools/panelsim/CPanelSim.h"
#include "tools/panelsim/CSimPty.h"
#include "tools/panelsim/CSimStream.h"
#include "tools/panelsim/CSimTcpServer.h"
#include "tools/panelsim/SimModel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

enum class Line { Local, Tcp };
enum class Operation { Send, Verify, Receive };

const char* const MainModel = "KX100";
const char* const MainVersion = "2";

// A program folder of its own with the sample models, for the whole run.
class ProgramFolder {
public:
    ProgramFolder()
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/kestrin-bench-XXXXXX";
        folder_ = mkdtemp(pattern);
        fs::create_directory_symlink(fs::path(KESTRIN_DATA) / "models", fs::path(folder_) / "models");
        fs::create_directory(fs::path(folder_) / "ports");
        fs::current_path(folder_);
    }
    ~ProgramFolder() { std::filesystem::remove_all(folder_); }

private:
    std::string folder_;
};

// One controller connected to one simulated panel.
class Rig {
public:
    Rig(Line line, bool virtualTime) : line_(line), virtual_(virtualTime)
    {
        std::string error;
        SimModel::load(panel_, std::string(KESTRIN_DATA) + "/models/" + MainModel + "-" + MainVersion + ".xml", 0,
                       error);
        gestor_.logText = &pane_;
        gestor_.log.setTextCtrl(&pane_);
        gestor_.treeCtrl = &tree_;
        gestor_.panelEdit = &page_;
        gestor_.linkTimer = &linkTimer_;
        gestor_.pollTimer = &pollTimer_;
        gestor_.app = &pump_;
        gestor_.progressFactory = &progress_;
        gestor_.clock = virtual_ ? static_cast<IClock*>(&virtualClock_) : &SystemClock::instance();
        gestor_.log.setClock(gestor_.clock);
        gestor_.initGui();
        gestor_.newInstallation(MainModel, MainVersion);
        addGroupStations(&gestor_.installation.getMainComponent().getRootGroup());
        if (line_ == Line::Local) {
            gestor_.setConnectionSettings(ConnectionType::Local, 7, "", false, false, "", 0);
            gestor_.config.setConnectionValue("baud", "9600");
            gestor_.config.setConnectionValue("bitsdata", "8");
            gestor_.config.setConnectionValue("bitsstop", "0");
            gestor_.config.setConnectionValue("paritat", "0");
        }
        if (virtual_) {
            stream_ = std::make_unique<CSimStream>(panel_, virtualClock_);
            gestor_.link.setTestStream(stream_.get());
            if (line_ == Line::Tcp)
                gestor_.setConnectionSettings(ConnectionType::TCPIP, 0, "", false, false, "127.0.0.1", 10001);
        } else if (line_ == Line::Local) {
            pty_ = std::make_unique<CSimPty>(panel_);
            pty_->open();
            std::filesystem::remove("ports/COM7");
            pty_->linkAs("ports/COM7");
        } else {
            server_ = std::make_unique<CSimTcpServer>(panel_);
            server_->start("127.0.0.1", 0);
            gestor_.setConnectionSettings(ConnectionType::TCPIP, 0, "", false, false, "127.0.0.1", server_->port());
        }
        connected_ = gestor_.connect();
    }

    ~Rig()
    {
        if (connected_)
            gestor_.disconnect();
    }

    bool connected() const { return connected_; }
    const std::string& error() const { return gestor_.getLastError(); }

    // Runs the operation on every top-level group that takes part (Receive on
    // the component item at once); ms by the rig's clock.
    double run(Operation operation, bool& ok)
    {
        const auto realStart = std::chrono::steady_clock::now();
        const int64_t virtualStart = virtualClock_.now();
        ok = true;
        CModel& main = gestor_.installation.getMainComponent();
        const TreeItemId component = tree_.child(tree_.root, main.getDescr());
        if (operation == Operation::Receive) {
            ok = gestor_.receive(component);
        } else {
            for (TreeItemId item : tree_.items[component].children) {
                if (gestor_.treeIndex.getKind(item) != ItemGroup)
                    continue;
                CGrup* group = gestor_.treeIndex.getGroup(item);
                // Groups never sent are not in the panel to compare with.
                if (group->isNoSend() || (group->isNoRecv() && operation == Operation::Verify))
                    continue;
                if (gestor_.countSteps(item, operation == Operation::Verify) < 1)
                    continue;
                ok = (operation == Operation::Send ? gestor_.send(item) : gestor_.verify(item)) && ok;
            }
        }
        if (virtual_)
            return static_cast<double>(virtualClock_.now() - virtualStart);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - realStart).count();
    }

private:
    // Groups with a bus address of their own talk to a station of their own.
    void addGroupStations(CGrup* group)
    {
        if (group->hasBusDir())
            panel_.addComponent(static_cast<unsigned char>(hexToInt(group->getBusDir())));
        for (int i = 0; i < group->getSubgroupCount(); ++i)
            addGroupStations(group->getSubgroup(i));
    }

    Line line_;
    bool virtual_;
    CPanelSim panel_;
    VirtualClock virtualClock_;
    std::unique_ptr<CSimStream> stream_;
    std::unique_ptr<CSimPty> pty_;
    std::unique_ptr<CSimTcpServer> server_;
    StringLogSink pane_;
    FakeTree tree_;
    FakePage page_;
    FakeTimer linkTimer_;
    FakeTimer pollTimer_;
    FakePump pump_;
    FakeProgressFactory progress_;
    CGestor gestor_;
    bool connected_ = false;
};

// Verify and Receive find the panel as Send left it.
void prepare(Rig& rig, Operation operation)
{
    bool ok = true;
    if (operation != Operation::Send)
        rig.run(Operation::Send, ok);
}

void transfer(benchmark::State& state, Line line, Operation operation)
{
    ProgramFolder folder;
    double floor = 0;
    {
        Rig rig(line, true);
        if (!rig.connected()) {
            state.SkipWithError(("virtual connect: " + rig.error()).c_str());
            return;
        }
        prepare(rig, operation);
        bool ok = false;
        floor = rig.run(operation, ok);
        if (!ok) {
            state.SkipWithError(("virtual run: " + rig.error()).c_str());
            return;
        }
    }
    Rig rig(line, false);
    if (!rig.connected()) {
        state.SkipWithError(("connect: " + rig.error()).c_str());
        return;
    }
    prepare(rig, operation);
    double measured = 0;
    for (auto _ : state) {
        bool ok = false;
        measured = rig.run(operation, ok);
        if (!ok) {
            state.SkipWithError(("run: " + rig.error()).c_str());
            return;
        }
        state.SetIterationTime(measured / 1000.0);
    }
    state.counters["floor_ms"] = floor;
    state.counters["measured_ms"] = measured;
    state.counters["ratio"] = floor > 0 ? measured / floor : 0;
}

} // namespace

BENCHMARK_CAPTURE(transfer, LocalReceive, Line::Local, Operation::Receive)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, LocalSend, Line::Local, Operation::Send)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, LocalVerify, Line::Local, Operation::Verify)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, TcpReceive, Line::Tcp, Operation::Receive)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, TcpSend, Line::Tcp, Operation::Send)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, TcpVerify, Line::Tcp, Operation::Verify)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
