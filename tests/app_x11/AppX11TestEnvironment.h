#pragma once

#include <string>

namespace test {

// The window manager of the application's X11 tests, started by their main on the private
// display; false when it could not start.
bool windowManagerRunning();

// A key-press combination, Ctrl+V etc., goes to the focused window through XTest; the helper
// below is a window to receive it.
inline const char* pasteSinkProgram() { return "./paste_sink"; }

} // namespace test
