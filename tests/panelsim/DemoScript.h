#pragma once
// The demo script (scripts/run.sh) run as `make run` runs it, over a build
// folder of the test's own: the real simulator command and the sample models
// in its program folder, and a stand-in for the program that writes down what
// it was started with and stays until the script ends. Every wait is bounded
// with a generous limit, and a wait that runs out says what it waited for.

#include "tools/panelsim/CSimProcess.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(KESTRIN_PANELSIM_COMMAND)

class DemoScript {
public:
    // The program folder: the one given (it holds models/ and demo.qvi), or
    // one of its own with the sample models and the demo.
    explicit DemoScript(const std::string& programFolder = std::string())
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/kestrin-run-XXXXXX";
        build_ = ::mkdtemp(pattern) ? pattern : "";
        if (build_.empty())
            return;
        const fs::path data(KESTRIN_DATA);
        if (programFolder.empty()) {
            fs::create_directory(bin());
            fs::create_directory_symlink(data / "models", bin() + "/models");
            fs::copy_file(data / "demo.qvi", bin() + "/demo.qvi");
        } else {
            fs::create_directory_symlink(programFolder, bin());
        }
        // The panel syncs its memory file to disk as it ends; on a machine
        // busy writing (a build beside the tests) that alone can take
        // seconds, so the script is given a wider bound to end in.
        process.setStopTimeout(ScriptStopWaitMs);
        std::error_code ignored;
        fs::remove(bin() + "/kestrin-panelsim", ignored);
        fs::create_symlink(KESTRIN_PANELSIM_COMMAND, bin() + "/kestrin-panelsim");
        std::ofstream(bin() + "/kestrin") << "#!/bin/sh\n"
                                             "printf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n"
                                             "while kill -0 $PPID 2>/dev/null; do sleep 1; done\n";
        fs::permissions(bin() + "/kestrin", fs::perms::owner_all);
    }
    ~DemoScript()
    {
        stop();
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::remove(bin() + "/kestrin", ignored);
        fs::remove(bin() + "/kestrin.args", ignored);
        fs::remove(bin() + "/kestrin-panelsim", ignored);
        if (!build_.empty())
            fs::remove_all(build_, ignored);
    }
    DemoScript(const DemoScript&) = delete;
    DemoScript& operator=(const DemoScript&) = delete;

    // The build folder's bin, the program folder the script runs from.
    std::string bin() const { return build_ + "/bin"; }

    // Runs the script with SIM_PORT and SIM_ARGS as a user sets them; true
    // once the panel serves, the script has told its port and started the
    // program (a script ended while it starts the program would leave the
    // program running).
    bool start(const std::string& simPort, const std::string& simArgs = std::string())
    {
        // What an earlier run's stand-in wrote down must not pass for this
        // run's: a script asked to stop before it has started the program
        // starts it all the same, and the two then wait for each other.
        std::error_code ignored;
        std::filesystem::remove(bin() + "/kestrin.args", ignored);
        // The stand-in needs no display; without one the script would start
        // it under Xvfb.
        const char* display = std::getenv("DISPLAY");
        if (!process.start("/bin/bash", {std::string(KESTRIN_DATA) + "/../scripts/run.sh", build_},
                           {"SIM_PORT=" + simPort, "SIM_ARGS=" + simArgs,
                            std::string("DISPLAY=") + (display && *display ? display : ":0")})) {
            lastError_ = "Waited for the script to print the port its panel serves: " + process.lastError();
            return false;
        }
        if (programArguments().empty()) {
            lastError_ = "Waited " + std::to_string(ProgramWaitS) + " s for the script to start the program";
            return false;
        }
        return true;
    }
    int port() const { return process.port(); }
    // Ends the script, its panel and the program; false when they did not
    // end on that request within the process's bound.
    bool stop()
    {
        if (process.stop())
            return true;
        lastError_ = "Waited for the script to end: " + process.lastError();
        return false;
    }
    const std::string& lastError() const { return lastError_; }

    // What the stand-in program was started with, one argument a line;
    // empty when it was not started within ProgramWaitS.
    std::string programArguments() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ProgramWaitS);
        while (!std::filesystem::exists(bin() + "/kestrin.args") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(bin() + "/kestrin.args");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    static constexpr int ProgramWaitS = 20;
    static constexpr int ScriptStopWaitMs = 60000;

    std::string build_;
    CSimProcess process;
    std::string lastError_;
};

#endif
