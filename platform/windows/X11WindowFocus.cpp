#include "platform/windows/X11WindowFocus.h"

#include "platform/x11/X11Errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace platform {
namespace {

Atom internAtom(Display* display, const char* name) { return XInternAtom(display, name, False); }

std::optional<Window> windowProperty(Display* display, Window window, Atom property)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<Window> result;
    if (XGetWindowProperty(
            display, window, property, 0, 1, False, XA_WINDOW, &actualType, &format, &count, &after, &data)
            == Success
        && data && format == 32 && count == 1) {
        Window value = *reinterpret_cast<unsigned long*>(data);
        if (value != None)
            result = value;
    }
    if (data)
        XFree(data);
    return result;
}

} // namespace

X11WindowFocus::X11WindowFocus(Display* display)
    : display_(display)
{
}

bool X11WindowFocus::hasWindowManager()
{
    // An EWMH manager names a child window of its own that carries the same property; a stale
    // property of a manager that has gone points nowhere.
    Window root = DefaultRootWindow(display_);
    Atom check = internAtom(display_, "_NET_SUPPORTING_WM_CHECK");
    std::optional<Window> child = windowProperty(display_, root, check);
    if (!child)
        return false;
    X11ErrorTrap trap(display_);
    std::optional<Window> self = windowProperty(display_, *child, check);
    return trap.sync().empty() && self == child;
}

std::optional<WindowFocus::WindowID> X11WindowFocus::activeWindow()
{
    if (!display_)
        return std::nullopt;
    if (hasWindowManager()) {
        std::optional<Window> active
            = windowProperty(display_, DefaultRootWindow(display_), internAtom(display_, "_NET_ACTIVE_WINDOW"));
        return active ? std::optional<WindowID>(*active) : std::nullopt;
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return std::nullopt;
    return focus;
}

bool X11WindowFocus::activate(WindowID window)
{
    if (!display_ || !window)
        return false;
    X11ErrorTrap trap(display_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, Window(window), &attributes) || !trap.sync().empty())
        return false;
    Window root = DefaultRootWindow(display_);
    if (hasWindowManager()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = Window(window);
        event.xclient.message_type = internAtom(display_, "_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        // Source 2, a pager: managers refuse to let an application steal the focus, not the user.
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(display_, Window(window));
        XSetInputFocus(display_, Window(window), RevertToParent, CurrentTime);
    }
    return trap.sync().empty();
}

bool x11CompositorRunning(Display* display)
{
    if (!display)
        return false;
    std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    return XGetSelectionOwner(display, internAtom(display, name.c_str())) != None;
}

} // namespace platform
