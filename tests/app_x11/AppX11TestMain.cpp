/*
 * Runs the application's X11 tests: main prepares the display and the window manager, then creates
 * Qt and its main loop, runs gtest and stops the manager last. Without an X environment Qt falls
 * back to its offscreen platform and windowManagerRunning() stays false, which tests can check in
 * order to skip themselves.
 */
#include "base/qt/QtMainLoop.h"
#include "tests/app_x11/AppX11TestEnvironment.h"
#include "tests/app_x11/LexoraSession.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace test {
namespace {

bool& managerUp()
{
    static bool up = false;
    return up;
}

} // namespace

bool windowManagerRunning() { return managerUp(); }

} // namespace test

// The application's tests on a private Xvfb with a session bus and openbox as the window
// manager, all started before Qt.
int main(int argc, char** argv)
{
    test::prepareTestProcess();
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs neither a display nor Qt, so it returns before anything is started.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    pid_t manager = -1;
    if (test::enterX11TestEnvironment())
        std::tie(manager, test::managerUp())
            = test::startWindowManager(test::x11TestEnvironment().displayName());
    else
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The inner block destroys the loop and the QApplication before the window manager is told to
    // stop.
    int result = 0;
    {
        QApplication app(argc, argv);
        base::QtMainLoop loop;
        base::installMainLoop(&loop);
        result = RUN_ALL_TESTS();
    }
    // The check matters because `manager` starts as -1, and kill(-1) would signal every process
    // this user may signal. waitpid then reaps the manager so that it does not stay a zombie.
    if (manager > 0) {
        ::kill(manager, SIGTERM);
        ::waitpid(manager, nullptr, 0);
    }
    return result;
}
