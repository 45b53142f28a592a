// Opening a page of many rows in the main window: a click on a group of
// 100, 500 and 2,000 mixed code rows, on an analog page of as many measure
// rows and on a file group of as many file rows, each timed until the page
// is laid out and painted. The cost of a page must grow with its rows, not
// faster. The lines at the end set each kind's page of 500 rows against the
// goal of 200 ms, and its page of 2,000 rows against five times the 500
// (4 is linear). Needs a display; `make bench` runs it under Xvfb.

#include "bench/BenchApp.h"
#include "bench/PageRig.h"
#include "bench/Standing.h"

#include <benchmark/benchmark.h>


#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr int RowCounts[] = {100, 500, 2000};
const char* const PageItems[] = {PageRig::CodesItem, PageRig::MeasuresItem, PageRig::FilesItem};
constexpr double GoalMs500 = 200;
constexpr double GoalRatio = 5;

// Mean seconds of one page opening, by tree item and row count.
std::map<std::pair<std::string, int>, double> means;

void openPage(benchmark::State& state, const std::string& item, int rows)
{
    PageRig rig(rows);
    if (!rig.error().empty()) {
        state.SkipWithError(rig.error().c_str());
        return;
    }
    double shown = 0;
    double built = 0;
    for (auto _ : state) {
        rig.leavePage();
        const PageRig::Times times = rig.showPage(item);
        if (!rig.error().empty()) {
            state.SkipWithError(rig.error().c_str());
            return;
        }
        state.SetIterationTime(times.shown);
        shown += times.shown;
        built += times.built;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["rows"] = rows;
    // The part spent in the selection's handler, before the toolkit sizes
    // and paints the new windows.
    state.counters["built_ms"] = built / iterations * 1e3;
    means[{item, rows}] = shown / iterations;
}

// A toolkit assertion ends the run: its message box would wait for a click
// no one gives.
void abortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::fprintf(stderr, "%s:%d: toolkit assertion in %s: %s %s\n", file.utf8_str().data(), line,
                 func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    std::abort();
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!BenchApp::start(argc, argv))
        return 1;
    wxSetAssertHandler(abortOnAssert);
    for (const char* item : PageItems) {
        for (int rows : RowCounts) {
            const std::string name = std::string("page/") + item + "/" + std::to_string(rows);
            benchmark::RegisterBenchmark(name.c_str(), openPage, std::string(item), rows)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    for (const char* item : PageItems) {
        const auto small = means.find({item, 500});
        const auto large = means.find({item, 2000});
        const std::string page = std::string("page ") + item;
        if (small == means.end()) {
            Standing::missing(page + ", 500 rows");
        } else {
            Standing::add(page + ", 500 rows", Standing::number(small->second * 1e3) + " ms",
                          Standing::againstGoal(small->second * 1e3, GoalMs500));
        }
        if (small == means.end() || large == means.end() || small->second <= 0) {
            Standing::missing(page + ", 2000 rows");
            continue;
        }
        const double ratio = large->second / small->second;
        Standing::add(page + ", 2000 rows", Standing::number(large->second * 1e3) + " ms",
                      Standing::number(ratio, 2) + " x the 500-row page, " + (ratio <= GoalRatio ? "within" : "beyond") +
                          " the goal of " + Standing::number(GoalRatio, 0) + " x (4 is linear)");
    }
    Standing::print();
    benchmark::Shutdown();
    BenchApp::stop();
    return 0;
}
