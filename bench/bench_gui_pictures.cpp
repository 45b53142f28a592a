// Hostile GIF files, as a map image or the window icon: what our decoder
// (the picture reader every map and icon passes through) costs on them,
// side by side with what the toolkit's decoder cost when handed the same
// bytes (as the reader did before it decoded GIFs itself).
//
// - "tiny frames": a first frame of 10 x 10, then a million frames of one
//   pixel, 14 MB; the toolkit's decoder keeps near a kilobyte for each.
// - "after a stray byte": one frame of 10 x 10, a stray byte, then 400
//   frames of 1000 x 1000 of one colour, each a couple of kilobytes of codes
//   that fill a megabyte.
// - "comments": two million comment blocks before an 800 x 600 plan, 66 MB;
//   the toolkit's decoder copies every comment.
// - "short codes": 2000 x 2000 pixels in 2,100 bytes whose codes end after
//   a quarter of them; the toolkit's decoder fills 4 million pixels, most of
//   them from memory it never wrote.
//
// Each road is timed once per run, with the peak of the resident memory
// over what was resident before. Each line names the decoder it measures
// and stands against the goals of a map: read within a second, and in no
// more memory than the file read whole and its first image, the one shown
// (a colour index and three colour bytes a pixel), with a megabyte to
// spare; our
// decoder's line says too how much less memory it took than the toolkit's.
// The short run of the test suites uses a twentieth of the frames and
// comments. Needs a display; `make bench` runs it under Xvfb.

#include "bench/BenchApp.h"
#include "bench/Standing.h"
#include "panels/toolkit/ImageFile.h"
#include "tests/platform/DeclaredPictures.h"

#include <benchmark/benchmark.h>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double GoalMs = 1000;
constexpr double SpareMb = 1;

struct Hostile {
    std::string name;
    std::string bytes;
    // The pixels the first image declares: the one a map shows, and all a
    // decoder of it has to fill.
    uint64_t firstPixels;
};

std::vector<Hostile> hostileFiles()
{
    using namespace declared;
    const int share = shortRun() ? 20 : 1;
    const std::string first = gifFilledFrame(10, 10);
    std::string tiny = first;
    const std::string pixel = gifFilledFrame(1, 1);
    for (int i = 0; i < 1'000'000 / share; ++i)
        tiny += pixel;
    std::string large = first + '\x07';
    const std::string full = gifFilledFrame(1000, 1000);
    for (int i = 0; i < 400 / share; ++i)
        large += full;
    std::string comments;
    const std::string comment = gifComment("a comment of no use to anyone");
    comments.reserve(comment.size() * 2'000'000 / share);
    for (int i = 0; i < 2'000'000 / share; ++i)
        comments += comment;
    return {{"tiny frames", gif(10, 10, tiny), 10 * 10},
            {"after a stray byte", gif(1000, 1000, large), 10 * 10},
            {"comments", gif(800, 600, comments + gifFilledFrame(800, 600)), 800 * 600},
            {"short codes", shortCodesGif(), 2000 * 2000}};
}

// The resident peak from now on, in MB over what is resident now.
class PeakWatch {
public:
    PeakWatch()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        base_ = field("VmRSS:");
    }
    double beyondMb() const { return std::max(0L, field("VmHWM:") - base_) / 1024.0; }

private:
    static long field(const std::string& name)
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.compare(0, name.size(), name) == 0)
                return std::stol(line.substr(name.size()));
        }
        return 0;
    }
    long base_ = 0;
};

struct Figure {
    double ms = 0;
    double mb = 0;
    bool shown = false;
};
std::map<std::string, Figure> figures;

void measure(benchmark::State& state, const std::string& name, const std::string& path, bool ours)
{
    for (auto _ : state) {
        wxLogNull quiet;
        PeakWatch watch;
        const auto start = std::chrono::steady_clock::now();
        wxImage image;
        if (ours) {
            image = ImageFile::read(path, wxBITMAP_TYPE_GIF);
        } else {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            wxMemoryInputStream stream(bytes.data(), bytes.size());
            image.LoadFile(stream, wxBITMAP_TYPE_GIF);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        figures[(ours ? "ours/" : "toolkit/") + name] = {seconds * 1e3, watch.beyondMb(), image.IsOk()};
        state.counters["peak_MB"] = watch.beyondMb();
        state.counters["shown"] = image.IsOk() ? 1 : 0;
    }
}

std::string describe(const Figure& figure)
{
    return Standing::number(figure.ms) + " ms, " + Standing::number(figure.mb) + " MB at peak, " +
           (figure.shown ? "shown" : "no picture");
}

// Where a figure stands against the goals of a map picture.
std::string againstGoals(const Figure& figure, const Hostile& file)
{
    const double goalMb = (file.bytes.size() + 4.0 * file.firstPixels) / (1024.0 * 1024.0) + SpareMb;
    return Standing::againstGoal(figure.ms, GoalMs) + ", " + (figure.mb <= goalMb ? "within" : "over") +
           " the memory goal of " + Standing::number(goalMb) + " MB (the file, its first image and " +
           Standing::number(SpareMb, 0) + " MB)";
}

// How much less memory our decoder took than the toolkit's; below a
// megabyte the peak is noise, and no ratio is made of it.
std::string memoryBeside(const Figure& ours, const Figure& toolkits)
{
    if (ours.mb < 1)
        return "under 1 MB beside the toolkit's " + Standing::number(toolkits.mb) + " MB";
    return Standing::number(toolkits.mb / ours.mb, 1) + " x less memory than the toolkit's";
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!BenchApp::start(argc, argv))
        return 1;
    wxInitAllImageHandlers();
    char folder[] = "/tmp/kestrin-pictures-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        return 1;
    std::vector<std::string> paths;
    const std::vector<Hostile> files = hostileFiles();
    for (const Hostile& file : files) {
        const std::string path = std::string(folder) + "/" + std::to_string(paths.size()) + ".gif";
        std::ofstream(path, std::ios::binary) << file.bytes;
        paths.push_back(path);
        for (bool ours : {true, false}) {
            const std::string name = std::string(ours ? "ours/" : "toolkit/") + file.name;
            benchmark::RegisterBenchmark(name.c_str(), measure, file.name, path, ours)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    for (const Hostile& file : files) {
        const std::string label =
            "pictures, " + file.name + " (" + Standing::number(file.bytes.size() / (1024.0 * 1024.0), 2) + " MB), ";
        const auto ours = figures.find("ours/" + file.name);
        const auto toolkits = figures.find("toolkit/" + file.name);
        if (ours == figures.end()) {
            Standing::missing(label + "our decoder");
        } else {
            std::string verdict = againstGoals(ours->second, file);
            if (toolkits != figures.end())
                verdict += "; " + memoryBeside(ours->second, toolkits->second);
            Standing::add(label + "our decoder", describe(ours->second), verdict);
        }
        if (toolkits == figures.end()) {
            Standing::missing(label + "the toolkit's decoder");
        } else {
            Standing::add(label + "the toolkit's decoder", describe(toolkits->second),
                          againstGoals(toolkits->second, file));
        }
    }
    for (const std::string& path : paths)
        std::remove(path.c_str());
    ::rmdir(folder);
    Standing::print();
    benchmark::Shutdown();
    BenchApp::stop();
    return 0;
}
