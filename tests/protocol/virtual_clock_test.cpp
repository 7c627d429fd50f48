#include "protocol/virtual_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace halvane {
namespace {

TEST(VirtualClock, TimersTickInTimeOrderWithoutRealWaiting) {
    VirtualClock clock;
    std::vector<std::string> ticks;
    auto guard = clock.CreateTimer();
    guard->SetInterval(20'000);
    guard->SetHandler([&] { ticks.push_back("guard@" + std::to_string(clock.NowMs())); });
    auto tick = clock.CreateTimer();
    tick->SetInterval(15'000);
    tick->SetHandler([&] { ticks.push_back("tick@" + std::to_string(clock.NowMs())); });
    guard->Start();
    tick->Start();

    const auto start = std::chrono::steady_clock::now();
    clock.WaitWithMessages(45'000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(ticks, (std::vector<std::string>{"tick@15000", "guard@20000", "tick@30000", "guard@40000",
                                               "tick@45000"}));
    EXPECT_EQ(clock.NowMs(), 45'000);
}

TEST(VirtualClock, ZeroWaitRunsOnlyWhatIsDue) {
    VirtualClock clock;
    int ticks = 0;
    auto timer = clock.CreateTimer();
    timer->SetInterval(10);
    timer->SetHandler([&] { ++ticks; });
    timer->Start();
    clock.WaitWithMessages(0);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(clock.NowMs(), 0);
}

TEST(VirtualClock, NestedWaitInsideATickDoesNotReenterThatTimer) {
    VirtualClock clock;
    int depth = 0;
    int maxDepth = 0;
    int ticks = 0;
    auto timer = clock.CreateTimer();
    timer->SetInterval(1000);
    timer->SetHandler([&] {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        clock.WaitWithMessages(2500); // longer than the interval
        --depth;
    });
    timer->Start();
    clock.WaitWithMessages(10'000);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_GE(ticks, 3);
}

TEST(VirtualClock, StoppedTimerDoesNotTick) {
    VirtualClock clock;
    int ticks = 0;
    auto timer = clock.CreateTimer();
    timer->SetInterval(100);
    timer->SetHandler([&] {
        ++ticks;
        timer->Stop();
    });
    timer->Start();
    clock.WaitWithMessages(1000);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer->IsActive());
}

TEST(VirtualClock, ServesAsThePcClock) {
    VirtualClock clock;
    clock.WaitWithMessages(61'000);
    EXPECT_EQ(FormatDateTimeFull(clock.Now()), "05/03/2027 14:08:10");
}

} // namespace
} // namespace halvane
