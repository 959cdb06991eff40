#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>

#include <cstring>

namespace test {

// The private Xvfb's own input device of one kind (`XISlaveKeyboard`, `XISlavePointer`), opened
// for XTest: what it sends the server takes as the user's, unlike what the XTEST devices send.
class XvfbDevice {
public:
    XvfbDevice(Display* display, int use)
        : display_(display)
    {
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
        for (int i = 0; i < count; ++i)
            if (devices[i].use == use && !std::strstr(devices[i].name, "XTEST")) {
                device_ = XOpenDevice(display, static_cast<XID>(devices[i].deviceid));
                break;
            }
        if (devices)
            XIFreeDeviceInfo(devices);
    }
    ~XvfbDevice()
    {
        if (device_)
            XCloseDevice(display_, device_);
    }
    XvfbDevice(const XvfbDevice&) = delete;
    XvfbDevice& operator=(const XvfbDevice&) = delete;

    Display* display() const { return display_; }
    // Null when the server has no such device of its own.
    XDevice* device() const { return device_; }

private:
    Display* display_;
    XDevice* device_ = nullptr;
};

} // namespace test
