#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <cstring>

namespace test {

// Plays the user on a private Xvfb: key presses of the server's own keyboard device, which the
// input thread sees as hardware, unlike the XTEST device that programs use.
class XvfbKeyboard {
public:
    explicit XvfbKeyboard(Display* display)
        : display_(display)
    {
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
        for (int i = 0; i < count; ++i)
            if (devices[i].use == XISlaveKeyboard && !std::strstr(devices[i].name, "XTEST")) {
                device_ = XOpenDevice(display, static_cast<XID>(devices[i].deviceid));
                break;
            }
        if (devices)
            XIFreeDeviceInfo(devices);
    }
    ~XvfbKeyboard()
    {
        if (device_)
            XCloseDevice(display_, device_);
    }
    XvfbKeyboard(const XvfbKeyboard&) = delete;
    XvfbKeyboard& operator=(const XvfbKeyboard&) = delete;

    bool isAvailable() const { return device_ != nullptr; }
    void key(unsigned int xKeycode, bool down)
    {
        XTestFakeDeviceKeyEvent(display_, device_, xKeycode, down ? True : False, nullptr, 0, CurrentTime);
        XFlush(display_);
    }
    // Returns once the server has taken every key sent so far, so a request another client
    // sends next (a grab, an ungrab) comes after them.
    void sync() { XSync(display_, False); }

private:
    Display* display_;
    XDevice* device_ = nullptr;
};

} // namespace test
