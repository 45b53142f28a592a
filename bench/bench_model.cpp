// Loading a large model-definition file: a generated model of 10,000 codes
// in 400 groups (about 2 MB), read from disk into a component, and 10,000
// lookups of its codes by id. The load is measured at several sizes so that
// anything quadratic in the number of codes shows in the complexity line.
// The lines at the end set the 10,000-code load against its goal of 50 ms,
// the 20,000-code load against twice the 10,000 (linear), and the lookups
// against the load of the model they search.

#include "model/CCodi.h"
#include "model/CModel.h"

#include "bench/Standing.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <map>
#include <vector>

namespace {

constexpr int CodesPerGroup = 25;
constexpr int GoalCodes = 10000;
constexpr double GoalMs = 50;
// Twice the codes in no more than this many times the time: linear, with
// room for the caches a larger model no longer fits.
constexpr double LinearRatio = 2.5;

// Mean ms of a load, by code count; of the 10,000 lookups.
std::map<int, double> loadMs;
double lookupMs = -1;

std::string codeId(int n)
{
    return "c" + std::to_string(n);
}

void appendCode(std::string& text, int n)
{
    char address[8];
    std::snprintf(address, sizeof address, "%04X", (0x100 + n * 2) & 0x1FFF);
    const std::string id = codeId(n);
    text += "\t\t\t<codi id=\"" + id + "\">\n";
    text += "\t\t\t\t<descr>Programming code number " + std::to_string(n) + "</descr>\n";
    text += "\t\t\t\t<descr lang=\"es\">Codigo de programacion</descr>\n";
    text += "\t\t\t\t<tipus>nibble4</tipus>\n";
    text += std::string("\t\t\t\t<eeprom>") + address + "</eeprom>\n";
    text += std::string("\t\t\t\t<kpaddress>") + address + "</kpaddress>\n";
    text += "\t\t\t\t<omplir>00</omplir>\n";
    text += "\t\t\t\t<val>12</val>\n";
    text += "\t\t\t</codi>\n";
}

// Groups of 25 codes: each grup holds codes of its own and three subgrups.
std::string modelText(int codes)
{
    std::string text = "<model id=\"BENCH\" versio=\"1\">\n\t<descr>Generated panel</descr>\n\t<zones>16</zones>\n";
    int code = 0;
    int group = 0;
    while (code < codes) {
        text += "\t<grup id=\"g" + std::to_string(group++) + "\">\n\t\t<descr>Group</descr>\n";
        for (int i = 0; i < CodesPerGroup && code < codes; ++i) {
            appendCode(text, code++);
        }
        for (int s = 0; s < 3 && code < codes; ++s) {
            text += "\t\t<subgrup id=\"s" + std::to_string(group++) + "\" type=\"bits\">\n\t\t\t<descr>Subgroup</descr>\n";
            for (int i = 0; i < CodesPerGroup && code < codes; ++i) {
                appendCode(text, code++);
            }
            text += "\t\t</subgrup>\n";
        }
        text += "\t</grup>\n";
    }
    text += "</model>\n";
    return text;
}

// The generated files, written once per run into a folder removed at exit.
class GeneratedModels {
public:
    GeneratedModels()
        : folder(std::filesystem::temp_directory_path() / ("kestrin-bench-model-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(folder);
    }
    ~GeneratedModels()
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    const std::string& file(int codes)
    {
        for (const auto& entry : files) {
            if (entry.first == codes) {
                return entry.second;
            }
        }
        std::string path = (folder / ("BENCH" + std::to_string(codes) + "-1.xml")).string();
        std::ofstream(path, std::ios::binary) << modelText(codes);
        files.emplace_back(codes, path);
        return files.back().second;
    }

private:
    std::filesystem::path folder;
    std::vector<std::pair<int, std::string>> files;
};

const std::string& modelFile(int codes)
{
    static GeneratedModels models;
    return models.file(codes);
}

void BM_LoadModel(benchmark::State& state)
{
    const int codes = static_cast<int>(state.range(0));
    const std::string& path = modelFile(codes);
    const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    double total = 0;
    bool ok = true;
    loadMs.erase(codes);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CModel model;
        ok = model.loadFile(path) && model.getCodeCount() == codes;
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError("the generated model did not load");
            break;
        }
        benchmark::DoNotOptimize(model.getCodeCount());
    }
    if (ok && state.iterations() > 0)
        loadMs[codes] = total / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetComplexityN(codes);
    state.counters["file_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadModel)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_FindCode(benchmark::State& state)
{
    constexpr int Codes = 10000;
    CModel model;
    if (!model.loadFile(modelFile(Codes))) {
        state.SkipWithError("the generated model did not load");
        return;
    }
    std::vector<std::string> ids;
    for (int i = 0; i < Codes; ++i) {
        // Every code once, in an order unrelated to the file's.
        ids.push_back(codeId((i * 7919) % Codes));
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& id : ids) {
            benchmark::DoNotOptimize(model.findCode(id));
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    if (state.iterations() > 0)
        lookupMs = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * Codes);
}
BENCHMARK(BM_FindCode)->Unit(benchmark::kMicrosecond);

void standings()
{
    const auto goal = loadMs.find(GoalCodes);
    const auto twice = loadMs.find(2 * GoalCodes);
    if (goal == loadMs.end()) {
        Standing::missing("load of 10,000 codes");
    } else {
        Standing::add("load of 10,000 codes", Standing::number(goal->second) + " ms",
                      Standing::againstGoal(goal->second, GoalMs));
    }
    if (goal != loadMs.end() && twice != loadMs.end() && goal->second > 0) {
        const double ratio = twice->second / goal->second;
        Standing::add("load of 20,000 codes", Standing::number(twice->second) + " ms",
                      Standing::number(ratio, 2) + " x the 10,000-code load: " +
                          (ratio <= LinearRatio ? "linear" : "faster than linear") + " (2 is linear, at most " +
                          Standing::number(LinearRatio, 1) + " allowed)");
    } else {
        Standing::missing("load of 20,000 codes");
    }
    if (lookupMs >= 0 && goal != loadMs.end() && goal->second > 0) {
        Standing::add("10,000 lookups by id", Standing::number(lookupMs, 2) + " ms",
                      Standing::number(lookupMs / goal->second * 100, 1) +
                          " % of the load of the model they search (" + Standing::number(goal->second) + " ms)");
    } else {
        Standing::missing("10,000 lookups by id");
    }
}
const Standing::Closing closing(standings);

} // namespace

KESTRIN_BENCH_MAIN()
