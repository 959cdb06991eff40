#include "platform/x11/X11Connection.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace platform {

Display* sharedX11Display()
{
    static Display* display = []() -> Display* {
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            return nullptr;
        return XOpenDisplay(name);
    }();
    return display;
}

} // namespace platform
