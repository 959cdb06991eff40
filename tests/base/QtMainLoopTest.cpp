#include "base/qt/QtMainLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {
bool spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 2s)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeout.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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
    worker.join();
    ASSERT_TRUE(spinUntil([&] { return ran; }));
    EXPECT_TRUE(ranOnMain);
}

TEST(QtMainLoop, TimerFiresUnlessDropped)
{
    base::QtMainLoop loop;
    bool kept = false;
    bool dropped = false;
    auto keep = loop.postAfter(5ms, [&] { kept = true; });
    loop.postAfter(5ms, [&] { dropped = true; }).reset();
    ASSERT_TRUE(spinUntil([&] { return kept; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dropped);
}
