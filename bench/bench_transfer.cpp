// Receive, Send and Verify of the sample main panel's whole programming
// against the panel simulator, on the local bus (a real pseudo-terminal) and
// over TCP (a real loopback socket), with the real clock, each against the
// floor its own waits impose (see PanelRig.h).

#include "bench/BenchFolder.h"
#include "bench/PanelRig.h"
#include "bench/Standing.h"
#include "model/CGrup.h"

#include <benchmark/benchmark.h>

namespace {

enum class Transfer { Send, Verify, Receive };

// Receive on the component item at once; Send and Verify on every top-level
// group that takes part. A short run takes the first group that takes part,
// whatever the operation.
bool run(PanelRig& rig, Transfer transfer)
{
    CGestor& gestor = rig.gestor;
    const TreeItemId component = rig.mainItem();
    if (transfer == Transfer::Receive && !shortRun())
        return gestor.receive(component);
    bool ok = true;
    for (TreeItemId item : rig.tree.items[component].children) {
        if (gestor.treeIndex.getKind(item) != ItemGroup)
            continue;
        CGrup* group = gestor.treeIndex.getGroup(item);
        // Groups never sent are not in the panel to compare with.
        if (group->isNoSend() || (group->isNoRecv() && transfer != Transfer::Send))
            continue;
        if (gestor.countSteps(item, transfer != Transfer::Send) < 1)
            continue;
        if (transfer == Transfer::Receive)
            return gestor.receive(item);
        ok = (transfer == Transfer::Send ? gestor.send(item) : gestor.verify(item)) && ok;
        if (shortRun())
            break;
    }
    return ok;
}

void transfer(benchmark::State& state, BenchLine line, Transfer transfer)
{
    BenchFolder folder;
    // The simulator serves the keypad group's own station from the model.
    const PanelRig::Setup setup;
    // Verify and Receive find the panel as Send left it.
    PanelRig::Operation prepare;
    if (transfer != Transfer::Send)
        prepare = [](PanelRig& rig) { return run(rig, Transfer::Send); };
    static const char* const names[] = {"Send", "Verify", "Receive"};
    const std::string label = std::string(names[static_cast<int>(transfer)]) + " " + lineName(line);
    measureAgainstFloor(state, label, line, setup, prepare, [transfer](PanelRig& rig) { return run(rig, transfer); });
}

// The read that learns a station's sequence bit before its first write
// after frames to another station: a Send of the keypad group's station
// right after one of the main panel's System group, against the same Send
// right after another to the keypad group, in virtual time (what the
// program's own waits make of it: one read, on every panel).
void stationChange(benchmark::State& state, BenchLine line)
{
    const std::string label = std::string("Read before a write at another station ") + lineName(line);
    Standing::missing(label);
    BenchFolder folder;
    PanelRig rig(line, true, PanelRig::Setup());
    if (!rig.connected()) {
        state.SkipWithError(("connect: " + rig.error()).c_str());
        return;
    }
    const TreeItemId component = rig.mainItem();
    const TreeItemId system = rig.tree.child(component, "System");
    const TreeItemId keypad = rig.tree.child(component, "Keypad");
    auto sendKeypadAfter = [&](TreeItemId before, double& ms) {
        bool ok = rig.gestor.send(before);
        if (ok)
            ms = rig.time([keypad](PanelRig& r) { return r.gestor.send(keypad); }, ok);
        return ok;
    };
    double same = 0;
    double changed = 0;
    for (auto _ : state) {
        if (!sendKeypadAfter(keypad, same) || !sendKeypadAfter(system, changed)) {
            state.SkipWithError(("send: " + rig.error()).c_str());
            return;
        }
        state.SetIterationTime(changed / 1000.0);
    }
    state.counters["same_station_ms"] = same;
    state.counters["after_another_ms"] = changed;
    Standing::add(label, Standing::number(changed - same) + " ms",
                  "a Send of the keypad group takes " + Standing::number(changed) + " ms after one to the main panel, " +
                      Standing::number(same) + " ms after one to the keypad group");
}

} // namespace

BENCHMARK_CAPTURE(stationChange, Local, BenchLine::Local)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stationChange, Tcp, BenchLine::Tcp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, LocalReceive, BenchLine::Local, Transfer::Receive)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, LocalSend, BenchLine::Local, Transfer::Send)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, LocalVerify, BenchLine::Local, Transfer::Verify)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, TcpReceive, BenchLine::Tcp, Transfer::Receive)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, TcpSend, BenchLine::Tcp, Transfer::Send)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, TcpVerify, BenchLine::Tcp, Transfer::Verify)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

KESTRIN_BENCH_MAIN()
