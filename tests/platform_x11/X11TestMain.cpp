#include "base/qt/QtMainLoop.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// Tests of the X11 backends on a private Xvfb and a private session bus, started before Qt so
// that Qt and libatspi connect to them.
int main(int argc, char** argv)
{
    test::prepareTestProcess();
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    test::X11TestEnvironment& environment = test::x11TestEnvironment();
    if (!environment.displayName().empty()) {
        setenv("DISPLAY", environment.displayName().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    if (!environment.busAddress().empty())
        setenv("DBUS_SESSION_BUS_ADDRESS", environment.busAddress().c_str(), 1);
    QApplication app(argc, argv);
    base::QtMainLoop loop;
    base::installMainLoop(&loop);
    return RUN_ALL_TESTS();
}
