#pragma once

#include <array>
#include <string>

// Xlib's macros (None, Bool, Status …) stay out of our headers.
struct _XDisplay;
typedef struct _XDisplay Display;

namespace platform {

// The process's connection to the X server named by $DISPLAY, opened on first use and kept;
// nullptr without an X server. Main thread only.
Display* sharedX11Display();
// $DISPLAY, or empty.
std::string x11DisplayName();
// What the core keyboard's keymap was built from (its keycodes, types, compat and symbols names):
// one round trip, where building it again takes several and a compile. Zeros when unreadable.
std::array<unsigned long, 4> x11KeymapNames(Display* display);

} // namespace platform

namespace platform {

// Asks the window manager, before `window` is first mapped, to show it on every desktop and to
// leave it out of task bars and pagers (_NET_WM_DESKTOP, _NET_WM_STATE). Without a connection:
// nothing.
void x11ShowOnAllDesktops(Display* display, unsigned long window);

} // namespace platform
