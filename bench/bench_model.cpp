// Loading a large model-definition file: a generated model of 10,000 codes
// in 400 groups (about 2 MB), read from disk into a component, and 10,000
// lookups of its codes by id. The load is measured at several sizes so that
// anything quadratic in the number of codes shows in the complexity line.

#include "model/CCodi.h"
#include "model/CModel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int CodesPerGroup = 25;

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
    for (auto _ : state) {
        CModel model;
        if (!model.loadFile(path) || model.getCodeCount() != codes) {
            state.SkipWithError("the generated model did not load");
            break;
        }
        benchmark::DoNotOptimize(model.getCodeCount());
    }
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
    for (auto _ : state) {
        for (const std::string& id : ids) {
            benchmark::DoNotOptimize(model.findCode(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * Codes);
}
BENCHMARK(BM_FindCode)->Unit(benchmark::kMicrosecond);

} // namespace
