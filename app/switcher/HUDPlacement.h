#pragma once

#include "base/Geometry.h"

#include <optional>
#include <string_view>
#include <vector>

namespace lexora {

// Where the switcher's notices go: just below the caret, inside the screen, or above the caret
// when there is no room below. Global coordinates (origin bottom-left, y up).
namespace HUDPlacement {

struct Screen {
    base::Rect frame;
    base::Rect visibleFrame;
};

inline constexpr double kGap = 6;
inline constexpr double kMargin = 4;

// The caret's rectangle when it is usable (some height, on a screen), else the mouse location.
base::Rect anchor(
    const std::optional<base::Rect>& caret, const base::Point& mouse, const std::vector<Screen>& screens);
// The origin of a panel of `size` (width, height) for `anchor`. `mainScreen` stands in when no
// screen holds the anchor; without screens the panel goes where proposed.
base::Point origin(const base::Rect& anchor, double width, double height, const std::vector<Screen>& screens,
    std::optional<size_t> mainScreen);

// "слово", "слова" or "слов" after the number `n`.
std::string_view wordForm(long long n);

} // namespace HUDPlacement
} // namespace lexora
