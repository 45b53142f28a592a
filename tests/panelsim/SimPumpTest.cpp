// The pump between a descriptor and the simulated line, on a socket pair.

#include "tools/panelsim/ISimEndpoint.h"
#include "tools/panelsim/SimPump.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// A line that always has an answer due.
class Talker : public ISimEndpoint {
public:
    void input(const unsigned char*, int, int64_t) override {}
    int output(unsigned char* data, int max, int64_t) override
    {
        int n = max < 4 ? max : 4;
        std::memset(data, 0x06, static_cast<size_t>(n));
        return n;
    }
};

}  // namespace

TEST(SimPump, PeerThatStoppedReadingEndsTheLineInsteadOfKillingTheSimulator)
{
    int fds[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    // The program's side takes nothing more: a write to it fails with
    // EPIPE, which must come back as an error rather than as SIGPIPE.
    ASSERT_EQ(0, ::shutdown(fds[1], SHUT_RD));
    Talker talker;
    EXPECT_EQ(SimPump::Result::PeerClosed, SimPump::pumpOnce(fds[0], talker, 0));
    ::close(fds[0]);
    ::close(fds[1]);
}
