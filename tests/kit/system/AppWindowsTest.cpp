/*
 * Runs the window-mode rules with real Qt widgets through the AppWindows functions. These take no
 * model object, so their state is shared, and the tests close, untrack or release what they opened
 * and end idle. Several also advance the loop so that a pending activation runs out within the
 * test that started it.
 */
#include "kit/system/AppWindows.h"

#include "kit/system/FloatingPanel.h"
#include "tests/support/MainLoopFixture.h"

#include <QDialog>
#include <QGuiApplication>
#include <QWidget>

using namespace std::chrono_literals;
namespace AppWindows = orvane::AppWindows;
using orvane::ActivationPolicy;

namespace {
using AppWindowsTest = test::MainLoopTest;
}

TEST_F(AppWindowsTest, ShownWindowKeepsRegularModeUntilItCloses)
{
    QWidget settings;
    AppWindows::show(&settings);
    EXPECT_TRUE(settings.isVisible());
    EXPECT_EQ(AppWindows::activationPolicy().get(), ActivationPolicy::regular);
    EXPECT_TRUE(AppWindows::hasOpenWindows());
    loop.advance(1s);

    settings.close();
    EXPECT_TRUE(AppWindows::isIdle());
    EXPECT_EQ(AppWindows::activationPolicy().get(), ActivationPolicy::accessory);
    // Menu-bar mode is the tray alone: the program does not quit with its last window.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(AppWindowsTest, DestroyedWindowCountsAsClosed)
{
    auto settings = std::make_unique<QWidget>();
    AppWindows::show(settings.get());
    // The widget dies without being closed first, so its destruction has to end the tracking.
    settings.reset();
    EXPECT_TRUE(AppWindows::isIdle());
    loop.advance(1s); // the activation finds the window gone
}

TEST_F(AppWindowsTest, MinimisingIsNoClose)
{
    QWidget settings;
    AppWindows::show(&settings);
    settings.showMinimized();
    EXPECT_TRUE(AppWindows::hasOpenWindows());
    // Ends the tracking by hand, since minimising left the window counted.
    AppWindows::untrack(&settings);
    EXPECT_TRUE(AppWindows::isIdle());
}

TEST_F(AppWindowsTest, ReturningToTheMenuBarHidesOrdinaryWindowsButNoFloatingPanel)
{
    QWidget untracked;
    untracked.show();
    orvane::FloatingPanel panel({0, 0, 100, 40}, 25, false, false, true, false, false, false);
    panel.orderFrontRegardless();
    // A hold and its release are enough to trigger the return, and the hide also reaches a window
    // that was never passed to AppWindows.
    AppWindows::hold();
    AppWindows::release();
    EXPECT_FALSE(untracked.isVisible());
    EXPECT_TRUE(panel.isVisible());
}

TEST_F(AppWindowsTest, ReturningToTheMenuBarLeavesTheEmbeddedTrayIconShown)
{
    // The shape of the tray icon Qt embeds on X11 desktops without a status-notifier host.
    QWidget trayIcon(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    trayIcon.show();
    // Opening and closing an ordinary window triggers the return that the tray icon has to
    // survive.
    QWidget settings;
    AppWindows::show(&settings);
    settings.close();
    EXPECT_EQ(AppWindows::activationPolicy().get(), ActivationPolicy::accessory);
    EXPECT_TRUE(trayIcon.isVisible());
    loop.advance(1s);
}

TEST_F(AppWindowsTest, ReturningToTheMenuBarLeavesAModalAlertWaiting)
{
    QDialog alert;
    alert.setModal(true);
    // show() rather than exec() keeps the test running. A QDialog in exec() ends that call when it
    // is hidden, so hiding a waiting alert would dismiss it without an answer.
    alert.show();
    QWidget settings;
    AppWindows::show(&settings);
    settings.close();
    EXPECT_TRUE(AppWindows::isIdle());
    EXPECT_TRUE(alert.isVisible());
    loop.advance(1s);
}

TEST_F(AppWindowsTest, HoldWithoutWindowsKeepsRegularMode)
{
    AppWindows::hold();
    EXPECT_EQ(AppWindows::activationPolicy().get(), ActivationPolicy::regular);
    EXPECT_FALSE(AppWindows::isIdle());
    AppWindows::release();
    EXPECT_TRUE(AppWindows::isIdle());
}
