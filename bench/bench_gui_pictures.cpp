// Hostile GIF files, as a map image or the window icon: what the picture
// reader costs on them, side by side with what the toolkit's decoder costs
// when handed the same bytes unguarded (as the reader did while its count
// of a GIF's frames stopped at the first byte it did not expect).
//
// - "tiny frames": a million frames of one pixel, 14 MB; the decoder keeps
//   near a kilobyte for each.
// - "after a stray byte": one frame of 10 x 10, a stray byte, then 400
//   frames of 1000 x 1000 of one colour, each a couple of kilobytes of codes
//   that fill a megabyte.
//
// Each road is timed once per run, with the peak of the resident memory
// over what was resident before. The short run of the test suites uses a
// twentieth of the frames. Needs a display; `make bench` runs it under Xvfb.

#include "bench/BenchApp.h"
#include "bench/Standing.h"
#include "panels/toolkit/ImageFile.h"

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

void putLe16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

// Codes of one colour for width x height pixels, two colours, code size 2,
// in data sub-blocks: each code after the first after a clear names the
// string its decoder is about to add (the last string and its first pixel),
// so the runs grow by one pixel a code, and a clear comes before the table
// is full.
std::string uniformData(uint64_t pixels)
{
    constexpr int Clear = 4;
    constexpr int End = 5;
    std::string packed;
    uint32_t bits = 0;
    int count = 0;
    const auto put = [&](int code, int width) {
        bits |= static_cast<uint32_t>(code) << count;
        count += width;
        while (count >= 8) {
            packed += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    int width = 3;
    int next = End + 1;
    uint64_t run = 0;
    uint64_t done = 0;
    put(Clear, width);
    while (done < pixels) {
        if (next >= 4094) {
            put(Clear, width);
            width = 3;
            next = End + 1;
            run = 0;
        }
        if (run == 0) {
            put(0, width);
        } else {
            put(next, width);
            ++next;
            if (next > (1 << width) - 1 && width < 12)
                ++width;
        }
        ++run;
        done += run;
    }
    put(End, width);
    if (count > 0)
        packed += static_cast<char>(bits & 0xFF);
    std::string out = "\x02";
    for (size_t at = 0; at < packed.size(); at += 255) {
        const std::string block = packed.substr(at, 255);
        out += static_cast<char>(block.size());
        out += block;
    }
    out += '\0';
    return out;
}

std::string frame(uint16_t width, uint16_t height, const std::string& data)
{
    std::string out = "\x2C";
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, width);
    putLe16(out, height);
    out += '\0';
    return out + data;
}

std::string gif(uint16_t width, uint16_t height, const std::string& frames)
{
    std::string out = "GIF89a";
    putLe16(out, width);
    putLe16(out, height);
    out += std::string("\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 9);
    return out + frames + '\x3B';
}

struct Hostile {
    std::string name;
    std::string bytes;
};

std::vector<Hostile> hostileFiles()
{
    const int share = shortRun() ? 20 : 1;
    std::string tiny;
    const std::string pixel = frame(1, 1, "\x02\x01\x2C\x00");
    for (int i = 0; i < 1'000'000 / share; ++i)
        tiny += pixel;
    std::string large = frame(10, 10, uniformData(100)) + '\x07';
    const std::string full = frame(1000, 1000, uniformData(1'000'000));
    for (int i = 0; i < 400 / share; ++i)
        large += full;
    return {{"tiny frames", gif(1, 1, tiny)}, {"after a stray byte", gif(1000, 1000, large)}};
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

void measure(benchmark::State& state, const std::string& name, const std::string& path, bool guarded)
{
    for (auto _ : state) {
        wxLogNull quiet;
        PeakWatch watch;
        const auto start = std::chrono::steady_clock::now();
        wxImage image;
        if (guarded) {
            image = ImageFile::read(path, wxBITMAP_TYPE_GIF);
        } else {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            wxMemoryInputStream stream(bytes.data(), bytes.size());
            image.LoadFile(stream, wxBITMAP_TYPE_GIF);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        figures[(guarded ? "read/" : "decoder/") + name] = {seconds * 1e3, watch.beyondMb(), image.IsOk()};
    }
}

std::string describe(const Figure& figure)
{
    return Standing::number(figure.ms) + " ms, " + Standing::number(figure.mb) + " MB at peak, " +
           (figure.shown ? "shown" : "no picture");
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
        for (bool guarded : {true, false}) {
            const std::string name = std::string(guarded ? "read/" : "decoder/") + file.name;
            benchmark::RegisterBenchmark(name.c_str(), measure, file.name, path, guarded)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    for (const Hostile& file : files) {
        const auto read = figures.find("read/" + file.name);
        const auto decoder = figures.find("decoder/" + file.name);
        if (read == figures.end() || decoder == figures.end()) {
            Standing::missing("pictures, " + file.name);
            continue;
        }
        const double ratio = read->second.mb > 1 ? decoder->second.mb / read->second.mb : 0;
        Standing::add("pictures, " + file.name + " (" + Standing::number(file.bytes.size() / 1e6, 2) + " MB)",
                      "read " + describe(read->second) + "; the decoder alone " + describe(decoder->second),
                      read->second.shown ? "the reader decoded it" : "the reader did not decode it" +
                          (ratio > 0 ? ", " + Standing::number(ratio, 0) + " x less memory" : std::string()));
    }
    for (const std::string& path : paths)
        std::remove(path.c_str());
    ::rmdir(folder);
    Standing::print();
    benchmark::Shutdown();
    BenchApp::stop();
    return 0;
}
