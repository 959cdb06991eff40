/*
 * Describes the windows on screen and the process of the active one by asking the X server afresh
 * on each call; nothing is cached. onScreenWindows() reads the stacking list from the root window
 * and passes each window to describe(), which either drops it or fills in the facts it can find.
 * frontmostApplicationPID() goes from the root's active window to that window's pid. Both hold an
 * IgnoredErrors guard while they ask, so a window that vanishes midway merely yields missing
 * facts. windowList() chooses between this list and an installed one.
 */
#include "platform/windows/EwmhWindowList.h"

#include "platform/x11/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// A reference to the pointer, so installWindowList() can write through it; the list itself is not
// owned.
WindowList*& installedWindowList()
{
    static WindowList* list = nullptr;
    return list;
}

// Windows may vanish between the list and the questions about them: their errors are expected.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Swaps in the ignoring handler for its own lifetime. Xlib has one error handler per process, not
// per display, so guards must end in the reverse order of their creation for the right handler to
// come back.
class IgnoredErrors {
public:
    explicit IgnoredErrors(Display* display)
        : display_(display)
        , previous_(XSetErrorHandler(ignoreErrors))
    {
    }
    ~IgnoredErrors()
    {
        // Requests are answered late: the sync makes outstanding errors arrive while they are
        // still ignored. Restoring the handler first would send them to the previous one. False
        // keeps queued events.
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }

private:
    Display* display_;
    XErrorHandler previous_;
};

} // namespace

WindowList& windowList()
{
    if (WindowList* list = installedWindowList())
        return *list;
    static EwmhWindowList ewmh(sharedX11Display());
    return ewmh;
}

void installWindowList(WindowList* list) { installedWindowList() = list; }

EwmhWindowList::EwmhWindowList(Display* display)
    : display_(display)
{
}

namespace {

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The items of a 32-bit property, at most 4096. Empty when it is unset, has another type or the
// window is gone, so callers cannot tell these cases apart.
std::vector<unsigned long> cardinals(Display* display, Window window, const char* property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, atom(display, property), 0, 4096, False, type, &actualType,
            &format, &count, &after, &data)
            == Success
        && data && actualType == type && format == 32) {
        // Xlib hands 32-bit items back as longs.
        auto* items = reinterpret_cast<unsigned long*>(data);
        values.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

std::optional<WindowDescription> describe(Display* display, Window window);

} // namespace

std::optional<int32_t> EwmhWindowList::frontmostApplicationPID()
{
    if (!display_)
        return std::nullopt;
    IgnoredErrors guard(display_);
    auto active = cardinals(display_, DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // Managers may set the property to None when no window is active, so a present value is not
    // yet a window.
    if (active.empty() || active.front() == None)
        return std::nullopt;
    auto pid = cardinals(display_, active.front(), "_NET_WM_PID", XA_CARDINAL);
    if (pid.empty() || pid.front() == 0)
        return std::nullopt;
    return static_cast<int32_t>(pid.front());
}

std::optional<std::vector<WindowDescription>> EwmhWindowList::onScreenWindows()
{
    if (!display_)
        return std::nullopt;
    IgnoredErrors guard(display_);
    Atom stackingAtom = atom(display_, "_NET_CLIENT_LIST_STACKING");
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Without the property the call still succeeds but leaves actualType at None, so the type
    // check catches it. A manager with no windows gives an empty list instead of nullopt.
    if (XGetWindowProperty(display_, DefaultRootWindow(display_), stackingAtom, 0, 65536, False, XA_WINDOW,
            &actualType, &format, &count, &after, &data)
            != Success
        || actualType != XA_WINDOW || format != 32) {
        if (data)
            XFree(data);
        return std::nullopt; // no EWMH window manager
    }
    std::vector<Window> stacking(reinterpret_cast<Window*>(data), reinterpret_cast<Window*>(data) + count);
    XFree(data);

    // The stacking list runs bottom to top; callers want front to back.
    std::vector<WindowDescription> windows;
    // Stacking A, B, C comes out as C, B, A, less the windows describe() turns down.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
        if (auto description = describe(display_, *it))
            windows.push_back(*description);
    return windows;
}

namespace {

// One window's facts, or nullopt when it is not to be listed: gone, not viewable, hidden, or the
// desktop itself. A property that is not set leaves its field empty rather than dropping the
// window.
std::optional<WindowDescription> describe(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    auto states = cardinals(display, window, "_NET_WM_STATE", XA_ATOM);
    // Needed besides the map state, as a manager may keep a minimised window mapped and only mark
    // it hidden.
    if (std::find(states.begin(), states.end(), atom(display, "_NET_WM_STATE_HIDDEN")) != states.end())
        return std::nullopt;

    WindowDescription description;
    auto types = cardinals(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    // Stays in force for a window that states no type. Types not named below, such as tooltips and
    // notifications, end up in the overlay layer.
    int64_t layer = EwmhWindowList::kNormalLayer;
    if (!types.empty()) {
        Atom type = types.front();
        if (type == atom(display, "_NET_WM_WINDOW_TYPE_DESKTOP"))
            return std::nullopt;
        if (type == atom(display, "_NET_WM_WINDOW_TYPE_DOCK"))
            layer = EwmhWindowList::kDockLayer;
        else if (type == atom(display, "_NET_WM_WINDOW_TYPE_UTILITY")
            || type == atom(display, "_NET_WM_WINDOW_TYPE_TOOLBAR")
            || type == atom(display, "_NET_WM_WINDOW_TYPE_MENU")
            || type == atom(display, "_NET_WM_WINDOW_TYPE_SPLASH"))
            layer = EwmhWindowList::kFloatingLayer;
        else if (type != atom(display, "_NET_WM_WINDOW_TYPE_NORMAL")
            && type != atom(display, "_NET_WM_WINDOW_TYPE_DIALOG"))
            layer = EwmhWindowList::kOverlayLayer;
    }
    // Keep-above lifts only ordinary windows, from 0 to 3. A dock stays at 20, since taking the
    // floating layer would lower it.
    if (layer == EwmhWindowList::kNormalLayer
        && std::find(states.begin(), states.end(), atom(display, "_NET_WM_STATE_ABOVE")) != states.end())
        layer = EwmhWindowList::kFloatingLayer;
    description.layer = layer;

    if (auto pid = cardinals(display, window, "_NET_WM_PID", XA_CARDINAL); !pid.empty())
        description.ownerPID = static_cast<int32_t>(pid.front());
    // Opacity is a 32-bit fraction: 0xFFFFFFFF gives 1.0 and 0x7FFFFFFF about 0.5. The mask drops
    // upper bits that a 64-bit long may carry from sign extension, which would push the result far
    // above 1.
    if (auto opacity = cardinals(display, window, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL); !opacity.empty())
        description.alpha = static_cast<double>(opacity.front() & 0xFFFFFFFFul) / 0xFFFFFFFFul;

    // The position in `attributes` is relative to the parent, often the manager's frame, so the
    // window's own origin is translated to the root. A client at (5, 25) in a borderless frame at
    // (100, 50) gives (105, 75).
    Window child = None;
    int rootX = 0, rootY = 0;
    if (XTranslateCoordinates(display, window, attributes.root, 0, 0, &rootX, &rootY, &child))
        description.bounds
            = base::Rect{double(rootX), double(rootY), double(attributes.width), double(attributes.height)};
    return description;
}

} // namespace

} // namespace platform
