#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <cstring>

namespace test {

// Plays the user's mouse on a private Xvfb: clicks of the server's own pointer device, which the
// window manager and the applications take as the user's, unlike the XTEST device's.
class XvfbPointer {
public:
    explicit XvfbPointer(Display* display)
        : display_(display)
    {
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
        for (int i = 0; i < count; ++i)
            if (devices[i].use == XISlavePointer && !std::strstr(devices[i].name, "XTEST")) {
                device_ = XOpenDevice(display, static_cast<XID>(devices[i].deviceid));
                break;
            }
        if (devices)
            XIFreeDeviceInfo(devices);
    }
    ~XvfbPointer()
    {
        if (device_)
            XCloseDevice(display_, device_);
    }
    XvfbPointer(const XvfbPointer&) = delete;
    XvfbPointer& operator=(const XvfbPointer&) = delete;

    bool isAvailable() const { return device_ != nullptr; }
    // A left click at (x, y) of the root window.
    void click(int x, int y)
    {
        XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, x, y);
        XTestFakeDeviceButtonEvent(display_, device_, 1, True, nullptr, 0, CurrentTime);
        XTestFakeDeviceButtonEvent(display_, device_, 1, False, nullptr, 0, CurrentTime);
        XFlush(display_);
    }

private:
    Display* display_;
    XDevice* device_ = nullptr;
};

} // namespace test
