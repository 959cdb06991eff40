#pragma once

#include "base/Geometry.h"
#include "platform/qt/Screens.h"
#include "platform/windows/WindowList.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace orvane {

// Screen frames are in global coordinates (origin at the bottom-left of the first screen, y up);
// window bounds in display coordinates (origin at the top-left of the first screen, y down).

// The first screen containing `point`, counting a screen's left and top edges as its own
// (minX <= x < maxX, minY < y <= maxY).
std::optional<size_t> screenIndexContaining(const base::Point& point, const std::vector<base::Rect>& screens);

// The screen holding the centre of the first window larger than 100 x 100.
std::optional<size_t> screenIndex(
    const std::vector<base::Rect>& windowBounds, const std::vector<base::Rect>& screens);

// The bounds of `pid`'s ordinary visible windows, in list order.
std::vector<base::Rect> windowBoundsOf(int32_t pid, const std::vector<platform::WindowDescription>& windows);

// The screen under the mouse, else the screen of the active window (or the primary one).
std::optional<platform::ScreenInfo> screenUnderMouse();
// The screen of the front application's window, else the screen under the mouse.
std::optional<platform::ScreenInfo> screenWithFrontmostWindow();

} // namespace orvane
