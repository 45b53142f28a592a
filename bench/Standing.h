#pragma once
// The last lines of a benchmark program: one plain line per figure, saying
// where it stands against its anchor (the protocol floor, a goal, the
// program's own earlier figure), printed after Google Benchmark's tables so
// that a run of `make bench` can be read without them.
//
// The short run the test suites make (KESTRIN_BENCH_SHORT set, not "0")
// does too little of the work to be judged: its lines give the figure and
// say that it was not judged, never that a goal was met.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

inline bool shortRun()
{
    const char* value = std::getenv("KESTRIN_BENCH_SHORT");
    return value && *value && std::string(value) != "0";
}

class Standing {
public:
    // One line per label, the last given: "label: value, verdict", e.g.
    // "transfer/LocalReceive: 1523.4 ms, 0.4 % above the protocol floor of
    // 1517.0 ms, within the 2 % allowed".
    static void add(const std::string& label, const std::string& value, const std::string& verdict)
    {
        set(label, label + ": " + value + (shortRun() ? " (short run, not judged)" : ", " + verdict));
    }

    // A figure that could not be measured (its benchmark stopped on an
    // error).
    static void missing(const std::string& label) { set(label, label + ": not measured in this run"); }

    // Registers, at namespace scope, what adds the lines of figures taken
    // from several benchmarks once all have run:
    //   const Standing::Closing closing(standings);
    struct Closing {
        explicit Closing(void (*close)()) { closers().push_back(close); }
    };

    static void print()
    {
        for (void (*close)() : closers())
            close();
        if (lines().empty())
            return;
        std::printf("\n");
        for (const auto& line : lines())
            std::printf("%s\n", line.second.c_str());
        std::fflush(stdout);
    }

    // "1234.5"
    static std::string number(double value, int decimals = 1)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        return text;
    }

    // "under the 100 ms goal" or "over the 100 ms goal"
    static std::string againstGoal(double ms, double goalMs)
    {
        return std::string(ms <= goalMs ? "under" : "over") + " the " + number(goalMs, 0) + " ms goal";
    }

private:
    static std::vector<void (*)()>& closers()
    {
        static std::vector<void (*)()> all;
        return all;
    }
    // By label, in the order the labels first came.
    static std::vector<std::pair<std::string, std::string>>& lines()
    {
        static std::vector<std::pair<std::string, std::string>> all;
        return all;
    }
    static void set(const std::string& label, const std::string& line)
    {
        for (auto& entry : lines()) {
            if (entry.first == label) {
                entry.second = line;
                return;
            }
        }
        lines().emplace_back(label, line);
    }
};

// main for a benchmark program: the tables, then its standing lines.
#define KESTRIN_BENCH_MAIN()                                                                                         \
    int main(int argc, char** argv)                                                                                  \
    {                                                                                                                \
        benchmark::Initialize(&argc, argv);                                                                          \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                                      \
            return 1;                                                                                                \
        benchmark::RunSpecifiedBenchmarks();                                                                         \
        Standing::print();                                                                                           \
        benchmark::Shutdown();                                                                                       \
        return 0;                                                                                                    \
    }
