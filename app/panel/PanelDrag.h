#pragma once

#include "app/panel/PanelPositioning.h"
#include "base/Geometry.h"
#include "core/panel/PanelPlacement.h"
#include "core/panel/PanelSpot.h"

#include <optional>
#include <vector>

namespace lexora {

// Moving the panel by hand from global mouse positions, one step per mouse movement. The card
// keeps its offset to the pointer and snaps to the screen's guide lines. Pure: the controller
// reads the mouse and moves the windows.
class PanelDrag {
public:
    struct Step {
        base::Rect windowFrame;
        PanelPlacement::Snap snap;
        // The visible frame of the screen under the pointer, where the guides are drawn.
        base::Rect visibleFrame;
        // A guide caught on this step that was free on the last one.
        bool alignmentFeedback = false;
        bool operator==(const Step&) const = default;
    };

    // None without screens.
    std::optional<Step> changed(
        base::Point mouse, const base::Rect& windowFrame, const std::vector<PanelScreen>& screens);
    // Ends the drag; the spot of the card on `visibleFrame` (the panel's screen), none when that
    // frame has no area.
    std::optional<PanelSpot> ended(const base::Rect& windowFrame, const base::Rect& visibleFrame);
    // Forgets the drag's start (the panel closed during it); the last snap stays.
    void cancel() { start_.reset(); }

    bool isDragging() const { return start_.has_value(); }

private:
    struct Start {
        base::Point mouse;
        base::Point origin;
    };
    std::optional<Start> start_;
    std::optional<double> lastVertical_;
    std::optional<double> lastHorizontal_;
};

} // namespace lexora
