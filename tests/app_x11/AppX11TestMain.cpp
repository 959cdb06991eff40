#include "base/qt/QtMainLoop.h"
#include "tests/app_x11/AppX11TestEnvironment.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace test {
namespace {

bool& managerUp()
{
    static bool up = false;
    return up;
}

// Whether an EWMH manager has announced itself on the display.
bool managerAnnounced(Display* display)
{
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                     &type, &format, &count, &after, &data)
            == Success
        && count == 1;
    if (data)
        XFree(data);
    return found;
}

pid_t startWindowManager(const std::string& displayName)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", displayName.c_str(), 1);
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Display* display = XOpenDisplay(displayName.c_str());
    if (pid <= 0 || !display)
        return pid;
    for (int attempt = 0; attempt < 500 && !managerUp(); ++attempt) {
        managerUp() = managerAnnounced(display);
        if (!managerUp())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(display);
    return pid;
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
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    pid_t manager = -1;
    if (test::enterX11TestEnvironment())
        manager = test::startWindowManager(test::x11TestEnvironment().displayName());
    else
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        base::QtMainLoop loop;
        base::installMainLoop(&loop);
        result = RUN_ALL_TESTS();
    }
    if (manager > 0) {
        ::kill(manager, SIGTERM);
        ::waitpid(manager, nullptr, 0);
    }
    return result;
}
