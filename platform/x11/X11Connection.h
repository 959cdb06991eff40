#pragma once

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

} // namespace platform

namespace platform {

// Asks the window manager, before `window` is first mapped, to show it on every desktop and to
// leave it out of task bars and pagers (_NET_WM_DESKTOP, _NET_WM_STATE). Without a connection:
// nothing.
void x11ShowOnAllDesktops(Display* display, unsigned long window);

} // namespace platform
