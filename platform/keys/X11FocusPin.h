#pragma once

#include <functional>
#include <optional>

struct _XDisplay;
typedef struct _XDisplay Display;

namespace platform {

// Keys synthesized by XTest go to whichever window has the keyboard focus when the server takes
// them, and another program (the window manager after a click, a window raising itself) may move
// the focus at any moment. These keep a run of keys in the window it began in.
namespace X11FocusPin {

// The window with the keyboard focus now; none when no window has it (None, PointerRoot).
std::optional<unsigned long> focus(Display* display);

// The top-level window (the window manager's frame, or the window itself without one) that holds
// `window`; 0 when none, or when it is gone.
unsigned long topLevelOf(Display* display, unsigned long window);

// Whether `a` and `b` lie in one top-level window. A program moves the focus among its own windows
// at will (GTK from the window the window manager focused to a focus window of its own): that is no
// other window taking it.
bool sameTopLevel(Display* display, unsigned long a, unsigned long b);

// Runs `send`, which sends keys over `display`, with `window` holding the focus: under a grab of
// the server the focus is read and, when a window of another top-level took it, handed to `window`
// for the keys and given back after them, so no other client can move it in between. Within
// `window`'s own top-level the focus stays where its program put it. False, and nothing sent,
// when `window` can no longer take the focus (unmapped or destroyed).
bool sendTo(Display* display, unsigned long window, const std::function<void()>& send);

} // namespace X11FocusPin
} // namespace platform
