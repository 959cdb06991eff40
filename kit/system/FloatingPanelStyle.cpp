/*
 * Maps the creation parameters of a floating panel to window properties without touching a window.
 * Fields not assigned here, such as floating and opaque, keep their struct defaults, and the frame
 * is not carried over.
 */
#include "kit/system/FloatingPanelStyle.h"

namespace orvane {

FloatingPanelStyle floatingPanelStyle(const FloatingPanelParameters& parameters)
{
    using S = FloatingPanelStyle;
    FloatingPanelStyle style;
    style.styleMask = S::kNonactivatingPanel | S::kFullSizeContentView;
    if (parameters.resizable)
        style.styleMask |= S::kResizable;
    // 0x1 | 0x40 | 0x100 gives 0x141; a transient panel adds 0x8, which makes 0x149.
    style.collectionBehavior = S::kCanJoinAllSpaces | S::kIgnoresCycle | S::kFullScreenAuxiliary;
    if (parameters.transient)
        style.collectionBehavior |= S::kTransient;
    style.level = parameters.level;
    style.hasShadow = parameters.shadow;
    style.ignoresMouseEvents = !parameters.clickable;
    style.movable = parameters.movable;
    style.movableByWindowBackground = parameters.movable;
    style.canBecomeKey = parameters.focusable;
    return style;
}

} // namespace orvane
