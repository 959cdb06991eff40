#pragma once

#include "base/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// One window on screen as the window system describes it. Each fact may be missing.
struct WindowDescription {
    std::optional<int32_t> ownerPID;
    // 0 is the layer of ordinary application windows; panels and docks lie above it.
    std::optional<int64_t> layer;
    std::optional<double> alpha;
    // Top-left origin, y down, in the window system's desktop coordinates (the same as Qt's
    // virtual desktop); the Qt edge makes them relative to the primary screen.
    std::optional<base::Rect> bounds;

    bool operator==(const WindowDescription&) const = default;
};

// The front application and the windows on screen.
class WindowList {
public:
    virtual ~WindowList() = default;

    // The process of the active window; nullopt when nothing is active or it is unknown.
    virtual std::optional<int32_t> frontmostApplicationPID() = 0;
    // Windows on screen, front to back, desktop elements left out; nullopt when the window
    // system gives no list.
    virtual std::optional<std::vector<WindowDescription>> onScreenWindows() = 0;
};

// The process's list: EWMH on X11, or what a test installed (nullptr restores).
WindowList& windowList();
void installWindowList(WindowList* list);

} // namespace platform
