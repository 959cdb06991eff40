#include "app/switcher/HUDPlacement.h"

#include <algorithm>

namespace lexora::HUDPlacement {
namespace {

bool contains(const base::Rect& frame, const base::Point& point)
{
    return point.x >= frame.minX() && point.x < frame.maxX() && point.y >= frame.minY()
        && point.y < frame.maxY();
}

std::optional<size_t> screenOf(const base::Point& point, const std::vector<Screen>& screens)
{
    for (size_t i = 0; i < screens.size(); ++i)
        if (contains(screens[i].frame, point))
            return i;
    return std::nullopt;
}

} // namespace

base::Rect anchor(
    const std::optional<base::Rect>& caret, const base::Point& mouse, const std::vector<Screen>& screens)
{
    if (caret && caret->height > 0 && screenOf({caret->x, caret->y}, screens))
        return *caret;
    return {mouse.x, mouse.y, 0, 0};
}

base::Point origin(const base::Rect& anchor, double width, double height, const std::vector<Screen>& screens,
    std::optional<size_t> mainScreen)
{
    base::Point at{anchor.minX(), anchor.minY() - height - kGap};
    std::optional<size_t> index = screenOf({anchor.x, anchor.y}, screens);
    if (!index)
        index = mainScreen;
    if (!index || *index >= screens.size())
        return at;
    const base::Rect& v = screens[*index].visibleFrame;
    at.x = std::max(at.x, v.minX() + kMargin);
    at.x = std::min(at.x, v.maxX() - width - kMargin);
    if (at.y < v.minY()) {
        at.y = anchor.maxY() + kGap;
        // Above the caret it must not leave the screen at the top either.
        at.y = std::min(at.y, v.maxY() - height - kMargin);
    }
    return at;
}

std::string_view wordForm(long long n)
{
    long long hundreds = n % 100;
    long long tens = n % 10;
    if (hundreds >= 11 && hundreds <= 14)
        return "слов";
    if (tens == 1)
        return "слово";
    if (tens >= 2 && tens <= 4)
        return "слова";
    return "слов";
}

} // namespace lexora::HUDPlacement
