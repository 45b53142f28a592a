// Download of 1,000 events and write of a 64 KiB flash file against the
// panel simulator, on the local bus (a real pseudo-terminal) and over TCP (a
// real loopback socket), with the real clock.
//
// The floor of each run is the time the program's own waits add up to: the
// same operation against the simulator's in-process line in virtual time,
// where the panel answers at once and the clock only moves by the program's
// sleeps (pauses before requests, after replies and after an erase, the wait
// slices, the transmit times of the bytes on the line). The figure that
// matters is measured / floor.

#include "controller/CGestor.h"
#include "link/CLink.h"
#include "model/CEvents.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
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
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

enum class Line { Local, Tcp };
enum class Operation { Events, FlashFile };

const char* const MainModel = "KX100";
const char* const MainVersion = "2";
constexpr int EventCount = 1000;
// A ring larger than the events written, so that all of them are new.
constexpr int RingSlots = 1024;
constexpr int FileBytes = 64 * 1024;
constexpr int FileSectors = FileBytes / CFitxer::SectorSize;

// A program folder of its own with the sample models and the file to write.
class ProgramFolder {
public:
    ProgramFolder()
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/kestrin-bench-live-XXXXXX";
        folder_ = mkdtemp(pattern);
        fs::create_directory_symlink(fs::path(KESTRIN_DATA) / "models", fs::path(folder_) / "models");
        fs::create_directory(fs::path(folder_) / "ports");
        fs::current_path(folder_);
        std::ofstream out("logo.bin", std::ios::binary);
        for (int i = 0; i < FileBytes; ++i)
            out.put(static_cast<char>(i * 31 + 7));
    }
    ~ProgramFolder() { std::filesystem::remove_all(folder_); }

private:
    std::string folder_;
};

// One controller connected to one simulated panel whose event ring holds
// EventCount new events.
class Rig {
public:
    Rig(Line line, bool virtualTime) : virtual_(virtualTime)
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

        CModel& main = gestor_.installation.getMainComponent();
        CEvents& events = main.getEvents();
        events.setCapacity(RingSlots);
        panel_.setEventRing(true, hexToInt(events.getFlashAddress()), events.getBytesPerEvent(), RingSlots);
        for (int n = 0; n < EventCount; ++n)
            panel_.addEvent(SimModel::sampleEvent(events.getFormat(), n, events.getBytesPerEvent()));
        CFlashGrup* web = main.getFlashGroup(1);
        for (int i = 0; i < web->getFileCount(); ++i)
            web->getFile(i)->setSelected(false);
        CFitxer* logo = web->getFile(1);
        logo->setLong(FileSectors);
        logo->setFileName("logo.bin");
        logo->setSelected(true);

        if (line == Line::Local) {
            gestor_.setConnectionSettings(ConnectionType::Local, 7, "", false, false, "", 0);
            gestor_.config.setConnectionValue("baud", "9600");
            gestor_.config.setConnectionValue("bitsdata", "8");
            gestor_.config.setConnectionValue("bitsstop", "0");
            gestor_.config.setConnectionValue("paritat", "0");
        }
        if (virtual_) {
            stream_ = std::make_unique<CSimStream>(panel_, virtualClock_);
            gestor_.link.setTestStream(stream_.get());
            if (line == Line::Tcp)
                gestor_.setConnectionSettings(ConnectionType::TCPIP, 0, "", false, false, "127.0.0.1", 10001);
        } else if (line == Line::Local) {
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

    // Receive on the Events item, or Send on the file group; ms by the
    // rig's clock.
    double run(Operation operation, bool& ok)
    {
        CModel& main = gestor_.installation.getMainComponent();
        main.getEvents().clear();
        main.getEvents().setReadPointer(0);
        const TreeItemId component = tree_.child(tree_.root, main.getDescr());
        const TreeItemId item =
            tree_.child(component, operation == Operation::Events ? "Events" : main.getFlashGroup(1)->getDescr());
        const auto realStart = std::chrono::steady_clock::now();
        const int64_t virtualStart = virtualClock_.now();
        ok = operation == Operation::Events ? gestor_.receive(item) : gestor_.send(item);
        if (ok && operation == Operation::Events && main.getEvents().getCount() != EventCount) {
            ok = false;
            gestor_.lastError = "events downloaded: " + std::to_string(main.getEvents().getCount());
        }
        if (virtual_)
            return static_cast<double>(virtualClock_.now() - virtualStart);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - realStart).count();
    }

private:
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

void live(benchmark::State& state, Line line, Operation operation)
{
    ProgramFolder folder;
    double floor = 0;
    {
        Rig rig(line, true);
        if (!rig.connected()) {
            state.SkipWithError(("virtual connect: " + rig.error()).c_str());
            return;
        }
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

BENCHMARK_CAPTURE(live, TcpEvents, Line::Tcp, Operation::Events)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(live, TcpFlashFile, Line::Tcp, Operation::FlashFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(live, LocalEvents, Line::Local, Operation::Events)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(live, LocalFlashFile, Line::Local, Operation::FlashFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
