#pragma once

// Xlib's macros (None, Bool, Status …) stay out of our headers.
struct _XDisplay;
typedef struct _XDisplay Display;

namespace platform {

// The process's connection to the X server named by $DISPLAY, opened on first use and kept;
// nullptr without an X server. Main thread only.
Display* sharedX11Display();

} // namespace platform
