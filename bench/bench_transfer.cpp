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

} // namespace

BENCHMARK_CAPTURE(transfer, LocalReceive, BenchLine::Local, Transfer::Receive)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, LocalSend, BenchLine::Local, Transfer::Send)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, LocalVerify, BenchLine::Local, Transfer::Verify)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, TcpReceive, BenchLine::Tcp, Transfer::Receive)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, TcpSend, BenchLine::Tcp, Transfer::Send)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(transfer, TcpVerify, BenchLine::Tcp, Transfer::Verify)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

KESTRIN_BENCH_MAIN()
