// The periodic tick thread: it runs, it stops for good, it refuses nonsense.
// How exactly it keeps time is measured by the timer benchmark, not here.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/platform.h"

namespace {

using namespace std::chrono_literals;

TEST(Timer, TicksOnItsOwnThreadUntilStopped) {
    std::atomic<int> ticks{0};
    std::atomic<bool> onOtherThread{true};
    const auto mainThread = std::this_thread::get_id();
    platform::PeriodicTimer timer;
    ASSERT_TRUE(timer.start(4, [&] {
        if (std::this_thread::get_id() == mainThread) onOtherThread = false;
        ++ticks;
    }));
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    while (ticks < 10 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(1ms);
    timer.stop();
    EXPECT_GE(ticks.load(), 10);
    EXPECT_TRUE(onOtherThread.load());

    const int atStop = ticks;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ticks.load(), atStop) << "a tick ran after stop() returned";
}

TEST(Timer, StopWaitsForARunningTick) {
    std::atomic<bool> inTick{false};
    std::atomic<bool> tickFinished{false};
    platform::PeriodicTimer timer;
    ASSERT_TRUE(timer.start(1, [&] {
        inTick = true;
        std::this_thread::sleep_for(50ms);
        tickFinished = true;
    }));
    while (!inTick) std::this_thread::sleep_for(1ms);
    timer.stop();
    EXPECT_TRUE(tickFinished.load());
}

TEST(Timer, RefusesBadStarts) {
    platform::PeriodicTimer timer;
    EXPECT_FALSE(timer.start(0, [] {}));
    EXPECT_FALSE(timer.start(-4, [] {}));
    EXPECT_FALSE(timer.start(4, nullptr));
    ASSERT_TRUE(timer.start(4, [] {}));
    EXPECT_FALSE(timer.start(4, [] {})) << "a running timer cannot start twice";
    timer.stop();
    timer.stop();
    EXPECT_TRUE(timer.start(4, [] {})) << "a stopped timer starts again";
}

TEST(Timer, DestructorStopsIt) {
    std::atomic<int> ticks{0};
    {
        platform::PeriodicTimer timer;
        ASSERT_TRUE(timer.start(1, [&] { ++ticks; }));
        std::this_thread::sleep_for(10ms);
    }
    const int atEnd = ticks;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks.load(), atEnd);
}

}  // namespace
