/*
 * Checks how a list of running applications is derived from the windows on an X server. A forked
 * child writes two desktop entries, points the XDG variables at them, creates windows with chosen
 * properties and publishes them on the root window as the client list. It then compares the list
 * it gets with the expected one, and its exit code carries the verdict to the parent test. The
 * variables have to be set before GIO first looks for entries, and the client list before the
 * query.
 */
#include "platform/windows/EwmhApplicationList.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"
#include "tests/support/TempDir.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <iostream>

namespace {

// The properties one window gets: a null string or a zero pid leaves that property off the window,
// which is how the cases with something missing are made.
struct TestWindow {
    const char* windowClass = nullptr;
    const char* gtkApplicationID = nullptr;
    const char* type = "_NET_WM_WINDOW_TYPE_NORMAL";
    // A long because Xlib takes the data of a 32-bit format property as an array of long, whatever
    // the size of long.
    long pid = 0;
};

Window makeWindow(Display* display, const TestWindow& wanted)
{
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    if (wanted.windowClass) {
        XClassHint hint{const_cast<char*>("instance"), const_cast<char*>(wanted.windowClass)};
        XSetClassHint(display, window, &hint);
    }
    if (wanted.gtkApplicationID)
        XChangeProperty(display, window, XInternAtom(display, "_GTK_APPLICATION_ID", False),
            XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(wanted.gtkApplicationID),
            int(strlen(wanted.gtkApplicationID)));
    if (wanted.type) {
        Atom type = XInternAtom(display, wanted.type, False);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
            PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
    }
    if (wanted.pid)
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
            PropModeReplace, reinterpret_cast<const unsigned char*>(&wanted.pid), 1);
    XMapWindow(display, window);
    return window;
}

// Runs in a process of its own: GIO reads the desktop entries once per process.
[[noreturn]] void listApplications(const std::string& displayName)
{
    test::TempDir dir;
    dir.write("share/applications/org.example.Writer.desktop",
        "[Desktop Entry]\nType=Application\nName=Писатель\nExec=true\nStartupWMClass=WriterWin\n");
    dir.write("share/applications/org.gnome.Notes.desktop",
        "[Desktop Entry]\nType=Application\nName=Notes\nExec=true\n");
    setenv("XDG_DATA_HOME", (dir.path() / "home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (dir.path() / "share").c_str(), 1);

    // A connection of the child's own: an Xlib connection inherited through a fork would be shared
    // with the parent, and their requests would mix.
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        std::_Exit(2);
    // Plays the window manager: the client list names every managed window, oldest first.
    std::vector<Window> clients = {
        makeWindow(display, {"writerwin", nullptr, "_NET_WM_WINDOW_TYPE_NORMAL", 41}),
        makeWindow(display, {"Panel", nullptr, "_NET_WM_WINDOW_TYPE_DOCK", 42}),
        makeWindow(display, {"Unknown", "org.gnome.Notes", nullptr, 43}),
        makeWindow(display, {"WriterWin", nullptr, "_NET_WM_WINDOW_TYPE_NORMAL", 44}),
        makeWindow(display, {"PlainTool", nullptr, "_NET_WM_WINDOW_TYPE_NORMAL", 0}),
        makeWindow(display, {nullptr, nullptr, "_NET_WM_WINDOW_TYPE_NORMAL", 45}),
    };
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False),
        XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(clients.data()),
        int(clients.size()));
    XSync(display, False);

    platform::EwmhApplicationList list(display);
    auto apps = list.runningApplications();
    // Six windows give four entries. 41 and 44 both match the Writer entry by window class,
    // whatever its case, and the older window's pid stays. The dock, 42, is left out, while 43
    // counts as normal without a type and is found by its GTK id. PlainTool has no desktop entry,
    // so its class serves as id and name; the last window has no class, hence no id and an empty
    // name.
    const std::vector<platform::RunningApplication> expected = {
        {"org.example.Writer", "Писатель", 41},
        {"org.gnome.Notes", "Notes", 43},
        {"PlainTool", "PlainTool", std::nullopt},
        {std::nullopt, "", 45},
    };
    int failure = apps == expected ? 0 : 1;
    if (failure)
        for (const auto& app : apps)
            std::cerr << app.id.value_or("<none>") << " | " << app.name << " | " << app.pid.value_or(0)
                      << "\n";
    XCloseDisplay(display);
    // Leaves without the exit handlers and static destructors that the fork copied from the test
    // program.
    std::_Exit(failure);
}

} // namespace

TEST(EwmhApplicationList, ListsNormalWindowsByTheirDesktopEntries)
{
    auto& environment = test::x11TestEnvironment();
    LEXORA_REQUIRE(!environment.displayName().empty(), "Xvfb is not available");
    // A fork: the child uses the parent's X server and reads the desktop entries afresh.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(listApplications(environment.displayName()), testing::ExitedWithCode(0), "");
}

TEST(EwmhApplicationList, WithoutAServerNothingRuns)
{
    platform::EwmhApplicationList list(nullptr);
    EXPECT_TRUE(list.runningApplications().empty());
}
