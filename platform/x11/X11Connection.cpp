/*
 * Opens X connections under one process-wide lock and reads or sets a few server properties
 * through Xlib. sharedX11Display takes the name from x11DisplayName and opens through
 * openX11Display, so its first call takes that lock: do not make it while holding x11OpeningLock,
 * as the mutex is not recursive.
 */
#include "platform/x11/X11Connection.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <mutex>

namespace platform {

Display* sharedX11Display()
{
    // Runs once: a missing name or a failed opening is kept as nullptr and not tried again.
    static Display* display = []() -> Display* {
        std::string name = x11DisplayName();
        return name.empty() ? nullptr : openX11Display(name);
    }();
    return display;
}

std::string x11DisplayName()
{
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

std::mutex& x11OpeningLock()
{
    static std::mutex lock;
    return lock;
}

Display* openX11Display(const std::string& name)
{
    std::lock_guard opening(x11OpeningLock());
    return XOpenDisplay(name.empty() ? nullptr : name.c_str());
}

std::array<unsigned long, 4> x11KeymapNames(Display* display)
{
    std::array<unsigned long, 4> names{};
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (!keyboard)
        return names;
    keyboard->device_spec = XkbUseCoreKbd;
    constexpr unsigned which = XkbKeycodesNameMask | XkbTypesNameMask | XkbCompatNameMask | XkbSymbolsNameMask;
    if (XkbGetNames(display, which, keyboard) == Success && keyboard->names)
        names = {keyboard->names->keycodes, keyboard->names->types, keyboard->names->compat,
            keyboard->names->symbols};
    // True frees the names along with the keyboard, so they were copied out above.
    XkbFreeKeyboard(keyboard, 0, True);
    return names;
}

} // namespace platform

namespace platform {

void x11ShowOnAllDesktops(Display* display, unsigned long window)
{
    if (!display || !window)
        return;
    // Xlib reads format 32 items as longs, even where a long has 64 bits.
    unsigned long allDesktops = 0xFFFFFFFFul;
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32,
        PropModeReplace, reinterpret_cast<unsigned char*>(&allDesktops), 1);
    Atom states[] = {XInternAtom(display, "_NET_WM_STATE_STICKY", False),
        XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
        XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False)};
    // Appends, so states already set on the window stay.
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
        PropModeAppend, reinterpret_cast<unsigned char*>(states), 3);
    // No reply is awaited, so the requests could otherwise sit in Xlib's buffer.
    XFlush(display);
}

} // namespace platform
