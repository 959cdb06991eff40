/*
 * Works out where the panel's card opens, with y growing upwards, so a rectangle's origin is its
 * lower left corner. card() takes the mouse's screen, reduces the requested position and fallback
 * to one method, computes an origin by that method and clamps it against the visible frame of the
 * chosen screen. The remaining functions convert between card and window rectangles and find the
 * screen of a point or a window; none of them keeps state.
 */
#include "app/panel/PanelPositioning.h"

#include <algorithm>

namespace lexora::PanelPositioning {
namespace {

enum class Method { caret, mouse, centre, remembered };

// The fallback counts only when the position is selection and there is no anchor; the caret method
// is returned only with an anchor present, which lets card() dereference it unchecked.
Method method(const Request& request)
{
    switch (request.position) {
    case PanelPosition::selection:
        if (request.anchor)
            return Method::caret;
        switch (request.fallback) {
        case PanelFallback::remembered:
            return Method::remembered;
        case PanelFallback::mouse:
            return Method::mouse;
        case PanelFallback::center:
            return Method::centre;
        }
        return Method::remembered;
    case PanelPosition::mouse:
        return Method::mouse;
    case PanelPosition::center:
        return Method::centre;
    case PanelPosition::remembered:
        return Method::remembered;
    }
    return Method::remembered;
}

// Below the rectangle, or above it when the card's bottom would leave the visible frame.
base::Point besideRect(const base::Rect& rect, const base::Rect& visible)
{
    // With y up, "below" means subtracting the card's height. A rectangle with minX 300, minY 600
    // and maxY 620 gives x = 284 and y = 600 - 460 - 8 = 132; if the visible frame starts at 150,
    // the card goes above instead, to y = 628.
    double x = rect.minX() - kCaretShift;
    double y = rect.minY() - kCardSize.height - kCaretGap;
    if (y < visible.minY())
        y = rect.maxY() + kCaretGap;
    return {x, y};
}

} // namespace

// Inverse of cardRect: a 520 × 460 card at (100, 100) gives a 620 × 560 window at (50, 50).
base::Rect windowFrame(const base::Rect& card)
{
    return {card.x - kWindowMargin, card.y - kWindowMargin, card.width + 2 * kWindowMargin,
        card.height + 2 * kWindowMargin};
}

base::Rect cardRect(const base::Rect& windowFrame)
{
    return {windowFrame.x + kWindowMargin, windowFrame.y + kWindowMargin,
        windowFrame.width - 2 * kWindowMargin, windowFrame.height - 2 * kWindowMargin};
}

base::Rect cardAt(base::Point origin) { return {origin.x, origin.y, kCardSize.width, kCardSize.height}; }

std::optional<size_t> screenContaining(base::Point point, const std::vector<PanelScreen>& screens)
{
    // The half-open test gives the shared edge of two adjacent screens to one of them: with frames
    // 0–1920 and 1920–3840, x = 1920 belongs to the second.
    for (size_t index = 0; index < screens.size(); ++index) {
        const base::Rect& frame = screens[index].frame;
        if (point.x >= frame.minX() && point.x < frame.maxX() && point.y >= frame.minY()
            && point.y < frame.maxY())
            return index;
    }
    if (screens.empty())
        return std::nullopt;
    return 0;
}

std::optional<size_t> screenOfWindow(const base::Rect& frame, const std::vector<PanelScreen>& screens)
{
    std::optional<size_t> best;
    double bestArea = 0;
    for (size_t index = 0; index < screens.size(); ++index) {
        const base::Rect& screen = screens[index].frame;
        double width = std::min(frame.maxX(), screen.maxX()) - std::max(frame.minX(), screen.minX());
        double height = std::min(frame.maxY(), screen.maxY()) - std::max(frame.minY(), screen.minY());
        // Both sides are tested because two negative overlaps would multiply to a positive area.
        // The strict comparison keeps the earlier screen on a tie, and touching edges do not count
        // as overlap.
        if (width > 0 && height > 0 && width * height > bestArea) {
            bestArea = width * height;
            best = index;
        }
    }
    return best;
}

std::optional<base::Rect> card(const Request& request, const std::vector<PanelScreen>& screens)
{
    // This is empty only when there are no screens at all, so past the check below a further
    // screenContaining call has a value too.
    std::optional<size_t> mouseScreen = screenContaining(request.mouse, screens);
    if (!mouseScreen)
        return std::nullopt;
    size_t screen = *mouseScreen;
    base::Point origin;
    switch (method(request)) {
    case Method::caret:
        // The anchor may lie on another screen than the mouse, so its lower left corner chooses
        // the screen for this method.
        screen = *screenContaining({request.anchor->minX(), request.anchor->minY()}, screens);
        origin = besideRect(*request.anchor, screens[screen].visibleFrame);
        break;
    case Method::mouse:
        // The pointer is treated as an empty rectangle, so the card hangs 8 below it and starts 16
        // to its left.
        origin = besideRect({request.mouse.x, request.mouse.y, 0, 0}, screens[screen].visibleFrame);
        break;
    case Method::centre: {
        const base::Rect& visible = screens[screen].visibleFrame;
        // The lift is added because y grows upwards. A visible frame of 1600 × 1000 at the origin
        // gives x = 800 - 260 = 540 and y = 500 - 230 + 100 = 370.
        origin = {visible.midX() - kCardSize.width / 2,
            visible.midY() - kCardSize.height / 2 + kCenterLift * visible.height};
        break;
    }
    case Method::remembered:
        origin = PanelPlacement::origin(request.spot, kCardSize, screens[screen].visibleFrame);
        break;
    }
    // besideRect looks at the bottom edge alone, so its result still needs this step for the sides
    // and the top.
    return cardAt(PanelPlacement::clamp(origin, kCardSize, screens[screen].visibleFrame, kScreenMargin));
}

} // namespace lexora::PanelPositioning
