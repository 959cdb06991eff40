#pragma once

#include "app/stores/PanelPosition.h"
#include "base/Geometry.h"
#include "core/panel/PanelPlacement.h"
#include "core/panel/PanelSpot.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace lexora {

// One screen as the panel's placement sees it, in global coordinates (y up).
struct PanelScreen {
    base::Rect frame;
    base::Rect visibleFrame;
    bool operator==(const PanelScreen&) const = default;
};

// Where the panel's card goes when it opens. Pure: screens, the mouse and the settings come in
// as values, so every placement is tested without a display.
namespace PanelPositioning {

inline constexpr PanelPlacement::Size kCardSize{520, 460};
// The window is the card plus a transparent band that holds the card's shadow.
inline constexpr double kWindowMargin = 50;
inline constexpr double kCaretGap = 8;
inline constexpr double kCaretShift = 16;
inline constexpr double kCenterLift = 0.1;
inline constexpr double kScreenMargin = 8;

base::Rect windowFrame(const base::Rect& card);
base::Rect cardRect(const base::Rect& windowFrame);
base::Rect cardAt(base::Point origin);

// The first screen whose frame holds the point (its top and right edges excluded), else the
// primary screen (the first); none without screens.
std::optional<size_t> screenContaining(base::Point point, const std::vector<PanelScreen>& screens);

// The screen holding the largest part of a window; none when it lies on no screen.
std::optional<size_t> screenOfWindow(const base::Rect& frame, const std::vector<PanelScreen>& screens);

struct Request {
    // The caret, the selection or a small field; none when nothing is known.
    std::optional<base::Rect> anchor;
    base::Point mouse;
    PanelPosition position = PanelPosition::selection;
    PanelFallback fallback = PanelFallback::remembered;
    PanelSpot spot;
};

// The card's rectangle; none without screens (the panel then stays hidden).
std::optional<base::Rect> card(const Request& request, const std::vector<PanelScreen>& screens);

} // namespace PanelPositioning
} // namespace lexora
