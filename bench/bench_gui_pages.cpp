// Opening a page of many rows in the main window: a click on a group of
// 100, 500 and 2,000 mixed code rows, on an analog page of as many measure
// rows and on a file group of as many file rows, each timed until the page
// is laid out and painted. The cost of a page must grow with its rows, not
// faster: after the runs each kind's 2,000/500 ratio is printed (4 is
// linear). Needs a display; `make bench` runs it under Xvfb.

#include "bench/PageRig.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr int RowCounts[] = {100, 500, 2000};
const char* const PageItems[] = {PageRig::CodesItem, PageRig::MeasuresItem, PageRig::FilesItem};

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

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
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
        if (small != means.end() && large != means.end() && small->second > 0) {
            std::printf("%-12s 500 rows %8.1f ms, 2000 rows %8.1f ms, ratio 2000/500 %.2f\n", item,
                        small->second * 1e3, large->second * 1e3, large->second / small->second);
        }
    }
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
