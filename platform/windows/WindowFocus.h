#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The window that has the keyboard, by its window-system id, and giving it back. Main thread.
class WindowFocus {
public:
    using WindowID = uint64_t;

    virtual ~WindowFocus() = default;

    // The active window; none when nothing has the focus.
    virtual std::optional<WindowID> activeWindow() = 0;
    // Asks for `window` to become active again; false when it is gone.
    virtual bool activate(WindowID window) = 0;
};

} // namespace platform
