#pragma once

struct _XDisplay;
typedef struct _XDisplay Display;

namespace platform {

// The window with the keyboard focus, where keys we send go; 0 when there is none or the focus
// follows the pointer.
unsigned long x11FocusWindow(Display* display);

// Whether two windows belong to one program: made by one X client, or by two clients of one
// process (a program may serve or fetch its clipboard on a connection of its own). A program
// elsewhere on the network is told apart by its client only. False for a window of 0.
bool x11SameProgram(Display* display, unsigned long first, unsigned long second);

} // namespace platform
