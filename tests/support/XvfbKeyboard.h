#pragma once

#include "tests/support/XvfbDevice.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace test {

// Plays the user on a private Xvfb: key presses of the server's own keyboard device, which the
// input thread sees as hardware, unlike the XTEST device that programs use.
class XvfbKeyboard {
public:
    explicit XvfbKeyboard(Display* display)
        : device_(display, XISlaveKeyboard)
    {
    }

    bool isAvailable() const { return device_.device() != nullptr; }
    void key(unsigned int xKeycode, bool down)
    {
        XTestFakeDeviceKeyEvent(
            device_.display(), device_.device(), xKeycode, down ? True : False, nullptr, 0, CurrentTime);
        XFlush(device_.display());
    }
    // Returns once the server has taken every key sent so far, so a request another client
    // sends next (a grab, an ungrab) comes after them.
    void sync() { XSync(device_.display(), False); }

private:
    XvfbDevice device_;
};

} // namespace test
