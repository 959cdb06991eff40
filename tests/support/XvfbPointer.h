#pragma once

#include "tests/support/XvfbDevice.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace test {

// Plays the user's mouse on a private Xvfb: clicks of the server's own pointer device, which the
// window manager and the applications take as the user's, unlike the XTEST device's.
class XvfbPointer {
public:
    explicit XvfbPointer(Display* display)
        : device_(display, XISlavePointer)
    {
    }

    bool isAvailable() const { return device_.device() != nullptr; }
    // A left click at (x, y) of the root window.
    void click(int x, int y)
    {
        Display* display = moveTo(x, y);
        XTestFakeDeviceButtonEvent(display, device_.device(), 1, True, nullptr, 0, CurrentTime);
        XTestFakeDeviceButtonEvent(display, device_.device(), 1, False, nullptr, 0, CurrentTime);
        XFlush(display);
    }
    // One step of the wheel down at (x, y) of the root window. Xvfb's own mouse has three buttons
    // and the server drops a fifth from it: the wheel turns on the XTEST pointer.
    void wheelDown(int x, int y)
    {
        Display* display = moveTo(x, y);
        XTestFakeButtonEvent(display, kWheelDown, True, CurrentTime);
        XTestFakeButtonEvent(display, kWheelDown, False, CurrentTime);
        XFlush(display);
    }

private:
    static constexpr unsigned kWheelDown = 5;

    Display* moveTo(int x, int y)
    {
        Display* display = device_.display();
        XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
        return display;
    }

    XvfbDevice device_;
};

} // namespace test
