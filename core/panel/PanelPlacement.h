#pragma once

#include "base/Geometry.h"
#include "core/panel/PanelSpot.h"

#include <optional>

namespace lexora {

// The geometry of the panel's placement, in global coordinates with y up; a panel rectangle is
// its visible card, a frame the visible frame of one screen. Pure; any thread.
namespace PanelPlacement {

// The guides lie this fraction of the frame's height below the top and above the bottom.
inline constexpr double highGuide = 0.2;
// The snapping distance of a drag, in points.
inline constexpr double threshold = 12;
// The margin `origin` keeps from every edge of the frame, in points.
inline constexpr double originMargin = 8;

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Snap {
    base::Point origin;
    std::optional<double> verticalGuide; // x of the vertical guide snapped to
    std::optional<double> horizontalGuide; // y of the horizontal guide snapped to
    bool operator==(const Snap&) const = default;
};

// The origin of a panel placed at the spot, kept inside the frame with the margin.
base::Point origin(const PanelSpot& spot, Size size, const base::Rect& frame);
// The origin moved as little as needed to keep the panel `margin` inside the frame; when it
// does not fit, the right and top margins win.
base::Point clamp(base::Point origin, Size size, const base::Rect& frame, double margin);
// The spot at which the panel rectangle lies in the frame, unclamped. nullopt when the frame
// has no area: such a spot would not be finite, and a stored one would place the panel nowhere.
std::optional<PanelSpot> spot(const base::Rect& rect, const base::Rect& frame);
// The dragged origin pulled onto the centre line, the upper or lower guide or the middle when
// the matching edge or centre is within `threshold` (inclusive). Never clamps.
Snap snap(base::Point origin, Size size, const base::Rect& frame, double threshold);

} // namespace PanelPlacement
} // namespace lexora
