/*
 * Turns a stored spot into a panel origin and back, and pulls a dragged origin onto guides. Only
 * origin passes its result through clamp; a caller of snap that needs the panel inside the frame
 * clamps afterwards. spot undoes origin as long as clamping moved nothing.
 */
#include "core/panel/PanelPlacement.h"

#include <algorithm>
#include <cmath>

namespace lexora::PanelPlacement {

base::Point origin(const PanelSpot& spot, Size size, const base::Rect& frame)
{
    // The origin is the bottom-left corner. A 400 by 300 panel at x 0.5, top 0.2 in a 1000 by 800
    // frame at zero gets (300, 340).
    base::Point point{frame.minX() + spot.x * frame.width - size.width * 0.5,
        frame.maxY() - spot.top * frame.height - size.height};
    return clamp(point, size, frame, originMargin);
}

base::Point clamp(base::Point origin, Size size, const base::Rect& frame, double margin)
{
    // The lower bound first, the upper last: a panel too big for the frame keeps the right and
    // top margins.
    double x = std::min(std::max(origin.x, frame.minX() + margin), frame.maxX() - size.width - margin);
    double y = std::min(std::max(origin.y, frame.minY() + margin), frame.maxY() - size.height - margin);
    return {x, y};
}

std::optional<PanelSpot> spot(const base::Rect& rect, const base::Rect& frame)
{
    PanelSpot result{(rect.midX() - frame.minX()) / frame.width, (frame.maxY() - rect.maxY()) / frame.height};
    // Testing the quotients, not the frame's size, also rejects a rectangle with NaN coordinates.
    if (!std::isfinite(result.x) || !std::isfinite(result.top))
        return std::nullopt;
    return result;
}

Snap snap(base::Point origin, Size size, const base::Rect& frame, double threshold)
{
    Snap result{origin, std::nullopt, std::nullopt};
    // The two axes snap independently, so one drag can meet two guides.
    if (std::abs(origin.x + size.width * 0.5 - frame.midX()) <= threshold) {
        result.origin.x = frame.midX() - size.width * 0.5;
        result.verticalGuide = frame.midX();
    }

    struct Candidate {
        double guide;
        double distance;
        double y;
    };
    // Each guide has its own part of the panel: top edge, centre, bottom edge. In a frame 800 high
    // at zero they lie at 640, 400 and 160; a panel 300 high at y 335 has its top 5 below 640 and
    // moves to 340.
    double upper = frame.maxY() - frame.height * highGuide;
    double lower = frame.minY() + frame.height * highGuide;
    const Candidate candidates[] = {
        {upper, std::abs(origin.y + size.height - upper), upper - size.height},
        {frame.midY(), std::abs(origin.y + size.height * 0.5 - frame.midY()),
            frame.midY() - size.height * 0.5},
        {lower, std::abs(origin.y - lower), lower},
    };
    const Candidate* best = nullptr;
    for (const Candidate& candidate : candidates)
        // Strictly nearer only: of equal distances the earlier guide wins.
        if (candidate.distance <= threshold && (!best || candidate.distance < best->distance))
            best = &candidate;
    if (best) {
        result.origin.y = best->y;
        result.horizontalGuide = best->guide;
    }
    return result;
}

} // namespace lexora::PanelPlacement
