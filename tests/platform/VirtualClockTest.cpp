/*
 * Checks that sleep moves a VirtualClock forward and calls its listeners with the new time, and
 * that a listener may remove another during the call.
 */
#include "platform/VirtualClock.h"

#include <gtest/gtest.h>

#include <vector>

TEST(VirtualClock, SleepAdvancesTimeAndRunsListenersInOrder)
{
    VirtualClock clock;
    std::vector<std::pair<char, int64_t>> calls;
    clock.addListener([&](int64_t now) { calls.push_back({'a', now}); });
    clock.addListener([&](int64_t now) { calls.push_back({'b', now}); });
    clock.sleep(150);
    // A sleep of 0 leaves the time at 150 but still runs both listeners.
    clock.sleep(0);
    EXPECT_EQ(clock.now(), 150);
    const std::vector<std::pair<char, int64_t>> expected = {{'a', 150}, {'b', 150}, {'a', 150}, {'b', 150}};
    EXPECT_EQ(calls, expected);
}

TEST(VirtualClock, ListenerRemovedDuringATickIsNotCalledAgain)
{
    VirtualClock clock;
    int laterCalls = 0;
    int later = 0;
    // later is captured by reference, since its number is known only after the next call.
    clock.addListener([&](int64_t) { clock.removeListener(later); });
    later = clock.addListener([&](int64_t) { ++laterCalls; });
    clock.sleep(10);
    clock.sleep(10);
    EXPECT_EQ(laterCalls, 0);
}
