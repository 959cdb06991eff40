#include "platform/x11/X11Clients.h"

#include "platform/x11/X11Errors.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <xcb/xcb.h>

#include <optional>

namespace platform {
namespace {

// The process of the client that made `window`, as the server knows it: none for a client it
// cannot tell (one on another machine), or without the X-Resource extension.
std::optional<long> processOf(Display* display, Window window)
{
    XResClientIdSpec wanted{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(display, 1, &wanted, &count, &values) != Success)
        return std::nullopt;
    std::optional<long> process;
    for (long i = 0; i < count; ++i) {
        if (XResGetClientIdType(&values[i]) == XRES_CLIENT_ID_PID) {
            pid_t pid = XResGetClientPid(&values[i]);
            if (pid > 0)
                process = pid;
        }
    }
    XResClientIdsDestroy(count, values);
    return process;
}

bool hasResourceExtension(Display* display)
{
    int event = 0, error = 0;
    return XResQueryExtension(display, &event, &error);
}

} // namespace

unsigned long x11FocusWindow(Display* display)
{
    if (!display)
        return 0;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus == PointerRoot ? 0 : focus;
}

bool x11SameProgram(Display* display, unsigned long first, unsigned long second)
{
    if (!display || first == None || second == None)
        return false;
    // The server gives every client the same mask; the bits above it name the client.
    const uint32_t mask = xcb_get_setup(XGetXCBConnection(display))->resource_id_mask;
    if ((first & ~mask) == (second & ~mask))
        return true;
    if (!hasResourceExtension(display))
        return false;
    // Either window may be gone by now.
    X11ErrorTrap trap(display);
    std::optional<long> one = processOf(display, first);
    std::optional<long> other = one ? processOf(display, second) : std::nullopt;
    trap.sync();
    return one && other && *one == *other;
}

} // namespace platform
