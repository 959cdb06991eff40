#pragma once

#include <chrono>

namespace platform {

// Before the program ends, offers the clipboard it holds to the desktop's clipboard manager (the
// owner of CLIPBOARD_MANAGER) and serves the manager's reads, for at most `kHandOverLongest`. A
// manager that never says it is done (xfce4-clipman) is taken as done once it has stopped asking
// for `kHandOverQuiet`; then the clipboard is let go, so that Qt, as the application ends, does not
// wait seconds for that answer itself. Main thread; nothing off X11 or without a manager.
void handClipboardToManager();

inline constexpr auto kHandOverQuiet = std::chrono::milliseconds(200);
inline constexpr auto kHandOverLongest = std::chrono::milliseconds(1000);

} // namespace platform
