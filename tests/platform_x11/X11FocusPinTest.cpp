#include "platform/keys/X11FocusPin.h"
#include "platform/x11/X11Connection.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Whether thread `tid` of this process is asleep in the kernel: waiting on a lock or a socket.
bool asleep(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto end = line.rfind(')');
    return end != std::string::npos && line.size() > end + 2 && line[end + 2] == 'S';
}

} // namespace

// Another thread of the program opens a connection (a clipboard read does) while keys are sent
// under the server grab. Xlib holds its process-wide lock while the connection waits on the
// server, and XTest takes that lock: before, the keys waited for the connection and the
// connection for the grab, and the program froze for good.
TEST(X11FocusPin, AConnectionOpenedDuringTheGrabWaitsForItsEnd)
{
    const std::string& name = test::x11TestEnvironment().displayName();
    LEXORA_REQUIRE(!name.empty(), "Xvfb is not available");
    Display* display = platform::openX11Display(name);
    ASSERT_TRUE(display);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);

    std::atomic<pid_t> openerThread{0};
    std::atomic<bool> opened{false}, sent{false};
    std::thread opener;
    std::thread sender([&] {
        platform::X11FocusPin::sendTo(display, window, [&] {
            opener = std::thread([&] {
                openerThread = gettid();
                if (Display* late = platform::openX11Display(name))
                    XCloseDisplay(late);
                opened = true;
            });
            // The opener is asleep: in the connection's set-up or on the program's lock.
            while (openerThread == 0 || !asleep(openerThread))
                std::this_thread::yield();
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
        });
        sent = true;
    });
    if (!test::spinUntil([&] { return sent && opened; }, 30)) {
        // The threads are stuck inside Xlib with the server grabbed: no later test could run. The
        // exit still ends the private server.
        ADD_FAILURE() << "the keys and the new connection wait for each other";
        std::fflush(nullptr);
        std::exit(1);
    }
    sender.join();
    opener.join();
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

// Keys sent for a window with the focus elsewhere: the focus is lent for them only when it is in
// another top-level window. A program moves the focus among its own windows (GTK from the window
// the window manager focused to a focus window of its own): lending it back there for a moment
// tells the program it lost and regained the focus.
TEST(X11FocusPin, TheFocusIsLentOnlyToAnotherTopLevelWindow)
{
    const std::string& name = test::x11TestEnvironment().displayName();
    LEXORA_REQUIRE(!name.empty(), "Xvfb is not available");
    Display* display = platform::openX11Display(name);
    Display* watcher = platform::openX11Display(name);
    ASSERT_TRUE(display && watcher);
    const Window root = DefaultRootWindow(display);
    const Window first = XCreateSimpleWindow(display, root, 0, 0, 40, 40, 0, 0, 0);
    const Window inner = XCreateSimpleWindow(display, first, 0, 0, 10, 10, 0, 0, 0);
    const Window second = XCreateSimpleWindow(display, root, 50, 0, 40, 40, 0, 0, 0);
    XMapWindow(display, inner);
    XMapWindow(display, first);
    XMapWindow(display, second);
    XSync(display, False);
    for (Window window : {first, inner, second})
        XSelectInput(watcher, window, FocusChangeMask);
    XSync(watcher, False);

    const struct {
        const char* name;
        Window focused, target;
        bool lent;
    } cases[] = {
        {"the window itself", first, first, false},
        {"a window inside its top-level", inner, first, false},
        {"its top-level, the keys for a window inside", first, inner, false},
        {"another top-level", second, first, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XSetInputFocus(display, c.focused, RevertToParent, CurrentTime);
        XSync(display, False);
        XSync(watcher, False);
        while (XPending(watcher) > 0) {
            XEvent event;
            XNextEvent(watcher, &event);
        }
        bool sent = false;
        EXPECT_TRUE(platform::X11FocusPin::sendTo(display, c.target, [&] { sent = true; }));
        EXPECT_TRUE(sent);
        XSync(watcher, False);
        std::vector<Window> focusIns;
        while (XPending(watcher) > 0) {
            XEvent event;
            XNextEvent(watcher, &event);
            if (event.type == FocusIn)
                focusIns.push_back(event.xfocus.window);
        }
        EXPECT_EQ(!focusIns.empty(), c.lent) << focusIns.size() << " focus-ins";
        EXPECT_EQ(platform::X11FocusPin::focus(display), std::optional<unsigned long>(c.focused));
    }
    XDestroyWindow(display, second);
    XDestroyWindow(display, first);
    XCloseDisplay(watcher);
    XCloseDisplay(display);
}
