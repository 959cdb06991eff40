#pragma once

#include "base/Geometry.h"

#include <vector>

namespace orvane {

// Where an ordinary window opens so that all of it, the frame the window manager adds included,
// lies on one screen. Display coordinates: origin at the top-left of the first screen, y down.
namespace WindowPlacement {

// What the window manager adds around the window's content.
struct FrameMargins {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool operator==(const FrameMargins&) const = default;
};

// The content rectangle for a window asked at `content`, on the screen area (of `areas`, the
// screens less their panels) that holds most of its frame, or the first when it lies on none:
// shrunk to fit that area when `resizable`, and moved inside it. A window still larger than the
// area keeps its title bar on it. Without areas, `content` unchanged.
base::Rect fitted(const base::Rect& content, const FrameMargins& frame, bool resizable,
    const std::vector<base::Rect>& areas);

} // namespace WindowPlacement
} // namespace orvane
