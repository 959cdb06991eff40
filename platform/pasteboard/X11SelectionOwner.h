#pragma once

#include <string>

// Xlib's macros stay out of our headers.
struct _XDisplay;
typedef struct _XDisplay Display;

namespace platform {

// Whether the selection `selection` (PRIMARY, CLIPBOARD) is held by the active window or by one
// of its child windows: a terminal holds its selection from the window that draws the text.
bool selectionHeldByActiveWindow(Display* display, const std::string& selection);

} // namespace platform
