/*
 * Turns mouse positions into window positions for one drag. The first step fixes where pointer and
 * card started, later steps add the pointer's travel and snap the result, and the end clears that
 * state and names the card's spot.
 */
#include "app/panel/PanelDrag.h"

namespace lexora {

std::optional<PanelDrag::Step> PanelDrag::changed(
    base::Point mouse, const base::Rect& windowFrame, const std::vector<PanelScreen>& screens)
{
    std::optional<size_t> screen = PanelPositioning::screenContaining(mouse, screens);
    if (!screen)
        return std::nullopt;
    if (!start_) {
        base::Rect card = PanelPositioning::cardRect(windowFrame);
        start_ = Start{mouse, {card.x, card.y}};
    }
    const base::Rect& visible = screens[*screen].visibleFrame;
    // Measured from the drag's start, so earlier snaps do not add up: pressed at (500, 300) with
    // the card at (400, 200), a mouse at (530, 310) proposes (430, 210).
    base::Point proposed{
        mouse.x + start_->origin.x - start_->mouse.x, mouse.y + start_->origin.y - start_->mouse.y};
    PanelPlacement::Snap snap
        = PanelPlacement::snap(proposed, PanelPositioning::kCardSize, visible, PanelPlacement::threshold);
    bool feedback = (snap.verticalGuide && !lastVertical_) || (snap.horizontalGuide && !lastHorizontal_);
    lastVertical_ = snap.verticalGuide;
    lastHorizontal_ = snap.horizontalGuide;
    return Step{
        PanelPositioning::windowFrame(PanelPositioning::cardAt(snap.origin)), snap, visible, feedback};
}

std::optional<PanelSpot> PanelDrag::ended(const base::Rect& windowFrame, const base::Rect& visibleFrame)
{
    start_.reset();
    lastVertical_.reset();
    lastHorizontal_.reset();
    return PanelPlacement::spot(PanelPositioning::cardRect(windowFrame), visibleFrame);
}

} // namespace lexora
