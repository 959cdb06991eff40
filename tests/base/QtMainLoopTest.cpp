/*
 * Checks the Qt main loop with real events: closures posted by worker threads run on the main
 * thread, and timers fire while their handle is held. Nothing posted runs until the test thread
 * processes events, which spinUntil does in short rounds.
 */
#include "base/qt/QtMainLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 60s)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeout.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more, so a condition met in the last round before the timeout still counts.
    return done();
}
} // namespace

TEST(QtMainLoop, PostFromWorkerRunsOnMainThread)
{
    base::QtMainLoop loop;
    bool ranOnMain = false;
    bool ran = false;
    std::thread worker([&] {
        loop.post([&] {
            ranOnMain = loop.isMainThread();
            ran = true;
        });
    });
    // Joining before events are processed works only because post returns without waiting for its
    // closure.
    worker.join();
    ASSERT_TRUE(spinUntil([&] { return ran; }));
    EXPECT_TRUE(ranOnMain);
}

// Closures posted from several threads at once all run, each thread's in the order it posted them.
TEST(QtMainLoop, ClosuresFromManyThreadsRunInTheirOrder)
{
    base::QtMainLoop loop;
    constexpr int kThreads = 4, kEach = 1000;
    std::vector<std::vector<int>> ran(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                loop.post([&ran, t, i] { ran[t].push_back(i); });
        });
    for (auto& worker : workers)
        worker.join();
    std::vector<int> expected(kEach);
    std::iota(expected.begin(), expected.end(), 0);
    ASSERT_TRUE(spinUntil([&] { return ran == std::vector(kThreads, expected); }));
}

TEST(QtMainLoop, TimerFiresUnlessDropped)
{
    base::QtMainLoop loop;
    bool kept = false;
    bool dropped = false;
    auto keep = loop.postAfter(5ms, [&] { kept = true; });
    // Resetting the returned handle at once cancels the timer.
    loop.postAfter(5ms, [&] { dropped = true; }).reset();
    ASSERT_TRUE(spinUntil([&] { return kept; }));
    // Both timers had the same delay, so this extra round gives the dropped one its chance to fire
    // wrongly.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dropped);
}
