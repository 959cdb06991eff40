/*
 * Tells whether the active window's program holds an X selection, and at what server time the
 * owner took it. The first answer comes from window ancestry, then from comparing programs, on the
 * caller's connection. The second is asked of the owner itself, over a connection opened for that
 * one call, and waits no longer than the timeout for the reply. Failures come back as false or as
 * no value.
 */
#include "platform/pasteboard/X11SelectionOwner.h"

#include "platform/x11/X11Clients.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <poll.h>

namespace platform {
namespace {

// One 32-bit item of `property` on `window`, of `type` (AnyPropertyType: any); `take` deletes it.
std::optional<unsigned long> oneItem(Display* display, Window window, Atom property, Atom type, bool take)
{
    // Xlib hands format 32 data over as unsigned longs, even where those are 64 bits wide, hence
    // the cast below. A missing property or one of another type yields no items and so fails the
    // count check.
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<unsigned long> item;
    if (XGetWindowProperty(display, window, property, 0, 1, take ? True : False, type, &actual, &format,
            &count, &after, &data)
            == Success
        && data && format == 32 && count == 1)
        item = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return item;
}

Window activeWindow(Display* display)
{
    Atom atom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    return Window(oneItem(display, DefaultRootWindow(display), atom, XA_WINDOW, false).value_or(None));
}

// None stands for the root as well as for a failed query, so a walk upwards ends below the root.
Window parentOf(Display* display, Window window)
{
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return None;
    if (children)
        XFree(children);
    return parent == root ? None : parent;
}

} // namespace

bool selectionHeldByActiveWindow(Display* display, const std::string& selection)
{
    if (!display)
        return false;
    Window owner = XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False));
    Window active = activeWindow(display);
    if (owner == None || active == None)
        return false;
    {
        // A window may go while we walk up from it.
        X11ErrorTrap trap(display);
        // Toolkit windows nest a few levels deep; a window manager's frame is above the active one.
        int depth = 0;
        // At most 16 windows are compared, the owner itself first, which bounds the round trips to
        // the server.
        for (Window window = owner; window != None && depth < 16; ++depth) {
            if (window == active)
                return true;
            window = parentOf(display, window);
        }
    }
    // GTK and Qt hold a selection from a hidden window of their own.
    return x11SameProgram(display, owner, active);
}

std::optional<uint32_t> selectionTime(
    Display* shared, const std::string& selection, std::chrono::milliseconds timeout)
{
    if (!shared)
        return std::nullopt;
    // Waiting on a separate connection leaves the event queue of `shared` untouched; closing it on
    // return also destroys the requestor window.
    std::unique_ptr<Display, int (*)(Display*)> own(openX11Display(DisplayString(shared)), XCloseDisplay);
    if (!own)
        return std::nullopt;
    Display* d = own.get();
    Atom selectionAtom = XInternAtom(d, selection.c_str(), False);
    Atom property = XInternAtom(d, "LEXORA_SELECTION_TIME", False);
    Window requestor = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(d, selectionAtom, XInternAtom(d, "TIMESTAMP", False), property, requestor, CurrentTime);
    XFlush(d);
    // The clock starts after the connection is open and the request sent, so that time comes on
    // top of `timeout`.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    XEvent event;
    while (!XCheckTypedWindowEvent(d, requestor, SelectionNotify, &event)) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{ConnectionNumber(d), POLLIN, 0};
        // Xlib may already have read events into its own queue, where poll cannot see them, so a
        // poll without result gives up only if that queue is empty too.
        if (left.count() <= 0 || (::poll(&readable, 1, int(left.count())) <= 0 && XPending(d) == 0))
            return std::nullopt;
        XPending(d);
    }
    // The reply names no property when the selection has no owner or the owner refuses the target.
    if (event.xselection.property == None)
        return std::nullopt;
    auto time = oneItem(d, requestor, property, AnyPropertyType, true);
    return time ? std::optional(uint32_t(*time)) : std::nullopt;
}

} // namespace platform
