#pragma once

#include <array>
#include <mutex>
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
// Xlib holds a process-wide lock while a connection opens, waiting on the server, and takes it
// again in every extension call. A thread that grabs the server and then sends keys through
// XTest would wait forever on a connection the grab itself holds up. So connections open, and the
// server is grabbed, only under this lock.
std::mutex& x11OpeningLock();
// XOpenDisplay under that lock; `name` empty: $DISPLAY.
Display* openX11Display(const std::string& name);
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
