#include "platform/windows/X11WindowFocus.h"

#include "platform/x11/X11Errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace platform {
namespace {

Atom internAtom(Display* display, const char* name) { return XInternAtom(display, name, False); }

xcb_get_property_cookie_t askWindowProperty(xcb_connection_t* connection, xcb_window_t window, Atom property)
{
    return xcb_get_property(connection, 0, window, xcb_atom_t(property), XCB_ATOM_WINDOW, 0, 1);
}

// The window a property names; none when it is unset, names no window, or its owner is gone.
std::optional<xcb_window_t> windowProperty(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
{
    // An error is taken here, or it would reach Xlib's handler as an event.
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
    free(error);
    std::optional<xcb_window_t> result;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4) {
        xcb_window_t value = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        if (value != XCB_NONE)
            result = value;
    }
    free(reply);
    return result;
}

} // namespace

X11WindowFocus::X11WindowFocus(Display* display)
    : display_(display)
{
}

bool X11WindowFocus::hasWindowManager()
{
    xcb_connection_t* connection = XGetXCBConnection(display_);
    Atom check = internAtom(display_, "_NET_SUPPORTING_WM_CHECK");
    return managerConfirms(
        windowProperty(connection, askWindowProperty(connection, DefaultRootWindow(display_), check)));
}

bool X11WindowFocus::managerConfirms(std::optional<unsigned long> child)
{
    // An EWMH manager names a child window of its own that carries the same property; a stale
    // property of a manager that has gone points nowhere.
    if (!child)
        return false;
    xcb_connection_t* connection = XGetXCBConnection(display_);
    Atom check = internAtom(display_, "_NET_SUPPORTING_WM_CHECK");
    return windowProperty(connection, askWindowProperty(connection, xcb_window_t(*child), check)) == child;
}

std::optional<WindowFocus::WindowID> X11WindowFocus::activeWindow()
{
    if (!display_)
        return std::nullopt;
    // Asked together: the panel waits on these before it is shown.
    xcb_connection_t* connection = XGetXCBConnection(display_);
    xcb_window_t root = DefaultRootWindow(display_);
    auto check = askWindowProperty(connection, root, internAtom(display_, "_NET_SUPPORTING_WM_CHECK"));
    auto active = askWindowProperty(connection, root, internAtom(display_, "_NET_ACTIVE_WINDOW"));
    auto focus = xcb_get_input_focus(connection);
    std::optional<xcb_window_t> child = windowProperty(connection, check);
    std::optional<xcb_window_t> activeWindow = windowProperty(connection, active);
    xcb_generic_error_t* error = nullptr;
    xcb_get_input_focus_reply_t* focusReply = xcb_get_input_focus_reply(connection, focus, &error);
    free(error);
    xcb_window_t focused = focusReply ? focusReply->focus : XCB_NONE;
    free(focusReply);
    if (managerConfirms(child))
        return activeWindow ? std::optional<WindowID>(*activeWindow) : std::nullopt;
    if (focused == XCB_NONE || focused == XCB_INPUT_FOCUS_POINTER_ROOT)
        return std::nullopt;
    return focused;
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
