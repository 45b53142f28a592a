// Saving and opening a large installation: one panel of 10,000 codes with
// 5,000 downloaded events. Both must stay well under a tenth of a second:
// each ends with a line against that goal.
//
// Opening a hostile one through the controller: a data section of a million
// elements the program does not know (16 MB). The reader traces every
// element into the log pane, which keeps only its last 64,000 characters:
// the open must cost what the pane keeps, not every line of a trace of some
// 35 MB shown and dropped, and stay under a second. The pane here counts
// what it is handed; a real one pays for each character.

#include "controller/CGestor.h"
#include "document/CInstalacio.h"
#include "document/InstallationFile.h"
#include "model/CCodi.h"
#include "model/CEvent.h"
#include "model/CEvents.h"
#include "model/CModel.h"

#include "bench/Standing.h"
#include "tests/controller/Fakes.h"
#include "tests/document/UnknownElementsSite.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int CodeCount = 10000;
constexpr int CodesPerGroup = 25;
constexpr int EventCount = 5000;
constexpr double GoalMs = 100;

// Times the body of each iteration, wall clock; the mean in ms.
class Mean {
public:
    template <class Body>
    void time(Body body)
    {
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++count;
    }
    double ms() const { return count > 0 ? total / count : 0; }
    bool any() const { return count > 0; }

private:
    double total = 0;
    int count = 0;
};

void standAgainstGoal(const std::string& what, const Mean& mean, bool ok)
{
    const std::string label = what + " of 10,000 codes and 5,000 events";
    if (!ok || !mean.any()) {
        Standing::missing(label);
        return;
    }
    Standing::add(label, Standing::number(mean.ms()) + " ms", Standing::againstGoal(mean.ms(), GoalMs));
}

// Where code number c lies. The frames reach EEPROM addresses up to 1FFF,
// fewer bytes than 10,000 codes take, so codes share bytes: saving and
// opening never look at what a neighbour holds.
std::string eepromAddress(int c)
{
    char address[8];
    std::snprintf(address, sizeof address, "%04X", 0x0100 + c % 0x1E00);
    return address;
}

// A model of our own with CodeCount decimal and string codes.
std::string benchModel()
{
    std::string text = "<model id=\"BENCH\" versio=\"1\">\n\t<descr>Large panel</descr>\n";
    for (int c = 0; c < CodeCount; ++c) {
        if (c % CodesPerGroup == 0)
            text += "\t<grup id=\"g" + std::to_string(c / CodesPerGroup) + "\">\n\t\t<descr>Group</descr>\n";
        const bool isText = c % 5 == 0;
        text += "\t\t<codi id=\"c" + std::to_string(c) + "\">\n\t\t\t<descr>Code number " + std::to_string(c)
            + "</descr>\n\t\t\t<tipus>" + (isText ? "string" : "decimal") + "</tipus>\n"
            + (isText ? "\t\t\t<size>16</size>\n" : "") + "\t\t\t<eeprom>" + eepromAddress(c)
            + "</eeprom>\n\t\t\t<kpaddress>" + std::to_string(c) + "</kpaddress>\n\t\t\t<val>0</val>\n\t\t</codi>\n";
        if (c % CodesPerGroup == CodesPerGroup - 1)
            text += "\t</grup>\n";
    }
    text += "\t<events>\n\t\t<address>0400</address>\n\t\t<maxevents>8000</maxevents>\n"
            "\t\t<bytesevent>16</bytesevent>\n\t\t<tipus>contactid-extended</tipus>\n\t</events>\n</model>\n";
    return text;
}

class Site {
public:
    Site()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        std::filesystem::create_directory(folder / "models");
        std::ofstream(folder / "models" / "BENCH-1.xml") << benchModel();
        std::filesystem::current_path(folder);

        if (!installation.setMainComponent("0", "BENCH", "1", "0"))
            std::abort();
        CModel& panel = installation.getMainComponent();
        for (int c = 0; c < panel.getCodeCount(); ++c)
            panel.getCode(c)->setValue(c % 5 == 0 ? "Zone <" + std::to_string(c) + "> & co" : std::to_string(c % 256));
        for (int e = 0; e < EventCount; ++e) {
            auto event = std::make_unique<CEvent>();
            event->setContactId(e % 2 ? "1130" : "3401");
            event->setTime("12:34:56");
            event->setDate("01/02/26");
            event->setZone(e % 16 + 1);
            event->setArea(1);
            event->setAccount("1234");
            panel.getEvents().addEvent(std::move(event));
        }
        installation.setPath((folder / "site.qvi").string());
    }
    ~Site()
    {
        std::filesystem::current_path("/");
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    CInstalacio installation;
    std::filesystem::path folder;
};

Site& site()
{
    static Site instance;
    return instance;
}

void BM_SaveInstallation(benchmark::State& state)
{
    Site& s = site();
    std::string error;
    Mean mean;
    bool ok = true;
    for (auto _ : state) {
        mean.time([&] { ok = InstallationFile::save(s.installation, error) && ok; });
        if (!ok)
            state.SkipWithError(error.c_str());
    }
    standAgainstGoal("Save", mean, ok);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(s.installation.getPath()));
}
BENCHMARK(BM_SaveInstallation)->Unit(benchmark::kMillisecond);

void BM_OpenInstallation(benchmark::State& state)
{
    Site& s = site();
    std::string error;
    bool ok = InstallationFile::save(s.installation, error);
    if (!ok)
        state.SkipWithError(error.c_str());
    const std::string path = s.installation.getPath();
    CInstalacio opened;
    Mean mean;
    for (auto _ : state) {
        mean.time([&] { ok = InstallationFile::load(opened, path, nullptr, error) && ok; });
        if (!ok)
            state.SkipWithError(error.c_str());
    }
    standAgainstGoal("Open", mean, ok);
    state.counters["codes"] = opened.getMainComponent().getCodeCount();
    state.counters["events"] = opened.getMainComponent().getEvents().getCount();
}
BENCHMARK(BM_OpenInstallation)->Unit(benchmark::kMillisecond);

// The log pane as the controller writes into it, counting what it is handed.
class CountingPane : public ILogSink {
public:
    void append(const std::string& text) override
    {
        handed += text.size();
        text_ += text;
    }
    size_t length() const override { return text_.size(); }
    void removeFront(size_t count) override { text_.erase(0, count); }

    size_t handed = 0;

private:
    std::string text_;
};

void BM_OpenUnknownElements(benchmark::State& state)
{
    const int elements = shortRun() ? 100'000 : 1'000'000;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-bench-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    std::filesystem::create_directory_symlink(std::filesystem::path(KESTRIN_DATA) / "models", folder / "models");
    const std::string path = (folder / "unknown.qvi").string();
    std::ofstream(path, std::ios::binary) << unknownElementsSite(elements);
    std::filesystem::current_path(folder);

    FakePrompt prompt;
    FakeTree tree;
    CountingPane pane;
    CGestor gestor(&prompt);
    gestor.log.setTextCtrl(&pane);
    gestor.treeCtrl = &tree;
    gestor.initGui();
    Mean mean;
    bool ok = true;
    for (auto _ : state) {
        pane.handed = 0;
        mean.time([&] { ok = gestor.openInstallation(path) && ok; });
        if (!ok)
            state.SkipWithError(gestor.getLastError().c_str());
    }
    const std::string label = "Open of " + std::to_string(elements) + " unknown elements";
    if (!ok || !mean.any())
        Standing::missing(label);
    else
        Standing::add(label, Standing::number(mean.ms()) + " ms, the pane handed "
                          + std::to_string(pane.handed) + " characters",
                      Standing::againstGoal(mean.ms(), 1000));
    state.counters["file MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["pane chars"] = static_cast<double>(pane.handed);
    std::filesystem::current_path(previous);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_OpenUnknownElements)->Unit(benchmark::kMillisecond);

} // namespace

KESTRIN_BENCH_MAIN()
