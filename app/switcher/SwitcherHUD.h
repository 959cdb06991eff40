#pragma once

#include "base/Geometry.h"
#include "core/layout/LayoutWarning.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace orvane {
class FloatingPanel;
}

namespace lexora {

// The switcher's notices and its warning plate next to the caret of whatever application the
// user types in. Two floating panels, made once and reused; neither takes the keyboard focus.
// Main thread.
namespace SwitcherHUD {

inline constexpr auto kShown = std::chrono::milliseconds(1300);
inline constexpr auto kFade = std::chrono::milliseconds(250);

// A one-line notice for 1.3 s, then faded out; a new notice replaces it at once.
void show(const std::string& text);
// The plate offering to convert a warned word; it stays until clicked, closed or hidden. While it
// is up, a new plate keeps its top-left corner.
void showWarning(const LayoutWarning::Preview& preview, const std::optional<std::string>& hotkey,
    std::function<void()> onConvert, std::function<void()> onDismiss);
void hideWarning();

// The caret's rectangle in global coordinates; the program's reads the focused text. Replaced by
// tests.
void setCaretSource(std::function<std::optional<base::Rect>()> source);

// The panels, once made (for tests).
orvane::FloatingPanel* noticePanel();
orvane::FloatingPanel* warningPanel();

} // namespace SwitcherHUD
} // namespace lexora
