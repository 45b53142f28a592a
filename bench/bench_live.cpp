// Download of 1,000 events and write of a 64 KiB flash file against the
// panel simulator, on the local bus (a real pseudo-terminal) and over TCP (a
// real loopback socket), with the real clock, each against the floor its own
// waits impose (see PanelRig.h).

#include "bench/BenchFolder.h"
#include "bench/PanelRig.h"
#include "bench/Standing.h"
#include "model/CEvents.h"
#include "model/CFitxer.h"
#include "model/CFlashGrup.h"
#include "model/Helpers.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

enum class Live { Events, FlashFile };

// A short run downloads a few events and writes a file of one sector.
int eventCount()
{
    return shortRun() ? 20 : 1000;
}
// A ring larger than the events written, so that all of them are new.
constexpr int RingSlots = 1024;
int fileBytes()
{
    return shortRun() ? CFitxer::SectorSize : 64 * 1024;
}
const char* const FileName = "logo.bin";

void writeFile()
{
    std::ofstream out(FileName, std::ios::binary);
    for (int i = 0; i < fileBytes(); ++i)
        out.put(static_cast<char>(i * 31 + 7));
}

// eventCount() new events in the panel's ring, and the file selected alone in
// the web-server group.
void setup(PanelRig& rig)
{
    CEvents& events = rig.main().getEvents();
    events.setCapacity(RingSlots);
    rig.panel.setEventRing(true, hexToInt(events.getFlashAddress()), events.getBytesPerEvent(), RingSlots);
    for (int n = 0; n < eventCount(); ++n)
        rig.panel.addEvent(SimModel::sampleEvent(events.getFormat(), n, events.getBytesPerEvent()));
    CFlashGrup* web = rig.main().getFlashGroup(1);
    for (int i = 0; i < web->getFileCount(); ++i)
        web->getFile(i)->setSelected(false);
    CFitxer* logo = web->getFile(1);
    logo->setLong(fileBytes() / CFitxer::SectorSize);
    logo->setFileName(FileName);
    logo->setSelected(true);
}

// Receive on the Events item from an empty list, or Send on the file group.
bool run(PanelRig& rig, Live operation)
{
    CModel& main = rig.main();
    if (operation == Live::FlashFile)
        return rig.gestor.send(rig.tree.child(rig.mainItem(), main.getFlashGroup(1)->getDescr()));
    main.getEvents().clear();
    main.getEvents().setReadPointer(0);
    if (!rig.gestor.receive(rig.tree.child(rig.mainItem(), "Events")))
        return false;
    if (main.getEvents().getCount() != eventCount()) {
        rig.gestor.lastError = "events downloaded: " + std::to_string(main.getEvents().getCount());
        return false;
    }
    return true;
}

void live(benchmark::State& state, BenchLine line, Live operation)
{
    BenchFolder folder;
    writeFile();
    const std::string label = std::string(operation == Live::Events ? "Events download" : "Flash file write") +
                              " " + lineName(line);
    measureAgainstFloor(state, label, line, setup, PanelRig::Operation(),
                        [operation](PanelRig& rig) { return run(rig, operation); });
}

} // namespace

BENCHMARK_CAPTURE(live, TcpEvents, BenchLine::Tcp, Live::Events)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(live, TcpFlashFile, BenchLine::Tcp, Live::FlashFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(live, LocalEvents, BenchLine::Local, Live::Events)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(live, LocalFlashFile, BenchLine::Local, Live::FlashFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

KESTRIN_BENCH_MAIN()
