// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include "tests/support/Requirement.h"
#include <gtest/gtest.h>

#include "platform/x11/X11Connection.h"
#include "tests/support/XvfbServer.h"

#include <X11/Xatom.h>

TEST(X11ShowOnAllDesktops, MarksTheWindowStickyOnEveryDesktop)
{
    test::XvfbServer server;
    LEXORA_REQUIRE(server.display(), "Xvfb is not available");
    Display* display = server.display();
    // The window is not mapped and the test starts no window manager, so the properties read below
    // are the ones the call wrote itself.
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    platform::x11ShowOnAllDesktops(display, window);

    auto read = [&](const char* property, Atom type) {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        // The length of 16 counts 32-bit units, which leaves room for 16 values. If the property
        // has another type than the one asked for, Xlib reports no items and the result is an
        // empty vector.
        XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 16, False, type,
            &actual, &format, &count, &after, &data);
        if (data) {
            // Xlib hands out items of format 32 as longs, even where a long has 64 bits.
            auto* items = reinterpret_cast<unsigned long*>(data);
            for (unsigned long i = 0; i < count; ++i)
                values.push_back(items[i] & 0xFFFFFFFFul); // Xlib widens 32-bit items with their sign
            XFree(data);
        }
        return values;
    };
    // In the window manager hints this desktop number, all bits set, stands for every desktop.
    EXPECT_EQ(read("_NET_WM_DESKTOP", XA_CARDINAL), (std::vector<unsigned long>{0xFFFFFFFFul}));
    auto states = read("_NET_WM_STATE", XA_ATOM);
    EXPECT_EQ(states,
        (std::vector<unsigned long>{XInternAtom(display, "_NET_WM_STATE_STICKY", False),
            XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
            XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)}));
}
