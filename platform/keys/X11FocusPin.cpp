/*
 * Sends keys to a chosen window by lending it the focus under a server grab. Windows are compared
 * by their ancestor directly below the root, found by walking up the tree, so a focus that moved
 * inside one top-level window counts as unmoved. The functions work on the caller's connection and
 * keep nothing between calls.
 */
#include "platform/keys/X11FocusPin.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Errors.h"

#include <X11/Xlib.h>

#include <mutex>

namespace platform::X11FocusPin {

std::optional<unsigned long> focus(Display* display)
{
    Window window = None;
    int revert = RevertToNone;
    XGetInputFocus(display, &window, &revert);
    if (window == None || window == PointerRoot)
        return std::nullopt;
    return window;
}

unsigned long topLevelOf(Display* display, unsigned long window)
{
    X11ErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    while (window != None && window != PointerRoot) {
        Window rootReturn = None, parent = None, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

bool sameTopLevel(Display* display, unsigned long a, unsigned long b)
{
    if (a == b)
        return true;
    const unsigned long top = topLevelOf(display, a);
    // Two windows without a top-level both give 0 and must not count as the same.
    return top != 0 && top == topLevelOf(display, b);
}

bool sendTo(Display* display, unsigned long window, const std::function<void()>& send)
{
    std::lock_guard opening(x11OpeningLock());
    XGrabServer(display);
    Window focused = None;
    int revert = RevertToNone;
    XGetInputFocus(display, &focused, &revert);
    bool sent = true;
    if (sameTopLevel(display, focused, window)) {
        send();
    } else {
        // XTest hands each key to the focus as the server takes the request, so the focus can
        // be lent for exactly these keys.
        X11ErrorTrap trap(display);
        XWindowAttributes attributes{};
        // XSetInputFocus fails on a window that is not viewable, so this is tested first.
        sent = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable
            && trap.sync().empty();
        if (sent) {
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            send();
            // The focus read above may be None or PointerRoot, which XSetInputFocus takes as well.
            XSetInputFocus(display, focused, revert, CurrentTime);
        }
        trap.sync();
    }
    XUngrabServer(display);
    // Until the flush the ungrab may wait in Xlib's buffer, with other clients still shut out.
    XFlush(display);
    return sent;
}

} // namespace platform::X11FocusPin
