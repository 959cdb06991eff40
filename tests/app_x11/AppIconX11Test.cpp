// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/app_x11/LexoraSession.h"
#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/Requirement.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The number of values in the window's _NET_WM_ICON (width, height, then the pixels of each size).
unsigned long iconValues(Display* display, unsigned long window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
            XA_CARDINAL, &type, &format, &count, &after, &data)
        != Success)
        return 0;
    if (data)
        XFree(data);
    return format == 32 ? count : 0;
}

} // namespace

// A fresh profile opens the first-run window: the window manager gets the program's icon for it
// (and for every other window), not a generic one.
TEST(AppIconX11, TheFirstWindowCarriesTheProgramsIcon)
{
    test::LexoraDesktop desktop;
    LEXORA_REQUIRE(desktop.isReady(), desktop.missing());
    test::LoopbackServer service;
    service.on("GET", "/v1/models", test::ServerReply::json(200, R"({"data":[],"has_more":false})"));
    test::LexoraProcess program(desktop, service.url());
    unsigned long window = 0;
    ASSERT_TRUE(test::spinUntil(
        [&] { return (window = test::activeWindowOf(desktop.display(), program.pid())) != 0; }, 60))
        << "the first-run window did not open\n"
        << program.output();
    EXPECT_GT(iconValues(desktop.display(), window), 2u) << "the window has no icon";
}
