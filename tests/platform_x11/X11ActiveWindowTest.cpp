#include "platform/windows/X11ActiveWindow.h"
#include "platform/x11/X11Errors.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

#include <X11/Xlib.h>

// Each watcher hushes the errors of its own connection; watchers made one after another (each
// test makes its own) leave another connection's errors to that connection's handler. Before,
// the second watcher took its own handler for the one before it, and such an error went round in
// a loop for ever.
TEST(X11ActiveWindow, WatchersOneAfterAnotherLeaveOtherConnectionsErrorsToTheirHandler)
{
    const std::string& name = test::x11TestEnvironment().displayName();
    LEXORA_REQUIRE(!name.empty(), "Xvfb is not available");
    Display* other = XOpenDisplay(name.c_str());
    ASSERT_TRUE(other);
    platform::X11Errors::adopt(other);
    for (int i = 0; i < 3; ++i)
        platform::X11ActiveWindow watcher(name);
    platform::X11ActiveWindow watcher(name);

    // No such window: a BadWindow error, which our own connection's handler lets pass.
    XMapWindow(other, 0x1fffffff);
    XSync(other, False);
    EXPECT_FALSE(platform::X11Errors::isBroken(other));
    platform::X11Errors::release(other);
    XCloseDisplay(other);
}
