// The command run as a process of its own: a command that does not end when
// asked, or leaves a process behind, fails the stop within its bound and
// says so, instead of holding the suite until its time-out.

#include "tools/panelsim/CSimProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

const int BoundMs = 1000;

struct Case {
    const char* what;
    const char* script;  // prints the port line, then stays as described
    const char* error;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

class CSimProcessStop : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(CSimProcessStop, EndsWithinItsBoundAndSaysWhatStayed)
{
    const Case& c = GetParam();
    CSimProcess command;
    command.setStopTimeout(BoundMs);
    ASSERT_TRUE(command.start("/bin/sh", {"-c", c.script})) << command.lastError();
    const pid_t group = command.pid();
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(command.stop());
    EXPECT_EQ(command.lastError(), c.error);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(3 * BoundMs));
    EXPECT_FALSE(CSimProcess::groupAlive(group)) << "nothing of it stays";
}

INSTANTIATE_TEST_SUITE_P(
    Stuck, CSimProcessStop,
    ::testing::Values(
        Case{"a command deaf to SIGTERM",
             "trap '' TERM; echo 'TCP: 127.0.0.1:1'; while :; do sleep 0.1; done",
             "The command did not end within 1000 ms of SIGTERM: killed"},
        Case{"a process left behind, deaf to SIGTERM",
             "(trap '' TERM; echo 'TCP: 127.0.0.1:1'; exec sleep 600) & wait",
             "A process the command started did not end within 1000 ms of SIGTERM: killed"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.index == 0 ? "Command" : "ProcessLeftBehind"; });
