#include "base/ManualMainLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace std::chrono_literals;

TEST(ManualMainLoop, FiresTimersInVirtualTimeOrder)
{
    base::ManualMainLoop loop;
    std::vector<int> fired;
    auto late = loop.postAfter(300ms, [&] { fired.push_back(3); });
    auto early = loop.postAfter(100ms, [&] { fired.push_back(1); });
    auto same = loop.postAfter(100ms, [&] { fired.push_back(2); });

    loop.advance(99ms);
    EXPECT_TRUE(fired.empty());
    loop.advance(1ms);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    loop.advance(1s);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
}

TEST(ManualMainLoop, DroppedTimerNeverFires)
{
    base::ManualMainLoop loop;
    bool fired = false;
    auto timer = loop.postAfter(10ms, [&] { fired = true; });
    timer.reset();
    loop.advance(1s);
    EXPECT_FALSE(fired);
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST(ManualMainLoop, TimerSetFromTimerFiresWithinSameAdvance)
{
    base::ManualMainLoop loop;
    std::unique_ptr<base::Timer> second;
    std::chrono::steady_clock::time_point firedAt{};
    auto first = loop.postAfter(10ms, [&] {
        second = loop.postAfter(20ms, [&] { firedAt = loop.now(); });
    });
    auto start = loop.now();
    loop.advance(100ms);
    EXPECT_EQ(firedAt - start, 30ms);
    EXPECT_EQ(loop.now() - start, 100ms);
}

TEST(ManualMainLoop, RunsPostsFromOtherThreadsWhenDrained)
{
    base::ManualMainLoop loop;
    int ran = 0;
    std::thread worker([&] { loop.post([&] { ++ran; }); });
    worker.join();
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(loop.runUntil([&] { return ran == 1; }));
}

// A test ends as soon as the work it waited for has run, while the thread that posted it may not
// have left post() yet: the loop must not be torn down under that thread. Repeated, as the thread
// is caught there only now and then.
TEST(ManualMainLoop, EndsSafelyRightAfterRunningAPostFromAnotherThread)
{
    for (int round = 0; round < 200; ++round) {
        auto loop = std::make_unique<base::ManualMainLoop>();
        bool ran = false;
        std::thread worker([&ran, target = loop.get()] { target->post([&] { ran = true; }); });
        ASSERT_TRUE(loop->runUntil([&] { return ran; }));
        loop.reset();
        worker.join();
    }
}
