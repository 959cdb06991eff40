/*
 * Computes a window's opening rectangle without touching any window. The content is widened to its
 * outer frame, the area sharing most surface with that frame is chosen, and the result is shrunk,
 * moved and converted back to content coordinates.
 */
#include "kit/system/WindowPlacement.h"

#include <algorithm>

namespace orvane::WindowPlacement {
namespace {

double overlap(const base::Rect& a, const base::Rect& b)
{
    // Rectangles that are apart give a negative extent and touching ones give zero; both count as
    // no overlap.
    double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return width > 0 && height > 0 ? width * height : 0;
}

// The start of a span of `length` moved inside [low, high); when it cannot fit, at `low`.
double inside(double start, double length, double low, double high)
{
    // The lower bound is applied last so that it wins. In [0, 1920) a start of 1800 with length
    // 400 becomes 1520; with length 2000 the limit is -80, and the result is 0.
    return std::max(low, std::min(start, high - length));
}

} // namespace

base::Rect fitted(const base::Rect& content, const FrameMargins& frame, bool resizable,
    const std::vector<base::Rect>& areas)
{
    if (areas.empty())
        return content;
    base::Rect outer{content.x - frame.left, content.y - frame.top, content.width + frame.left + frame.right,
        content.height + frame.top + frame.bottom};
    // The first area stays chosen when nothing overlaps, and on a tie the earlier one wins because
    // the comparison is strict.
    const base::Rect* area = &areas.front();
    double best = 0;
    for (const base::Rect& candidate : areas)
        if (double shared = overlap(outer, candidate); shared > best) {
            best = shared;
            area = &candidate;
        }
    double width = content.width;
    double height = content.height;
    if (resizable) {
        // The frame must fit too: with a top margin of 30 and an area 1080 high, the content gets
        // at most 1050.
        width = std::min(width, area->width - frame.left - frame.right);
        height = std::min(height, area->height - frame.top - frame.bottom);
    }
    double outerWidth = width + frame.left + frame.right;
    double outerHeight = height + frame.top + frame.bottom;
    double x = inside(outer.x, outerWidth, area->minX(), area->maxX());
    double y = inside(outer.y, outerHeight, area->minY(), area->maxY());
    return {x + frame.left, y + frame.top, width, height};
}

} // namespace orvane::WindowPlacement
