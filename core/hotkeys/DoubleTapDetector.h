#pragma once

#include "core/hotkeys/ModifierKey.h"

#include <optional>
#include <utility>

namespace lexora {

// Turns taps into double taps: a second tap of the same key within `window` seconds (inclusive).
struct DoubleTapDetector {
    static constexpr double defaultWindow = 0.4;
    double window = defaultWindow;
    std::optional<std::pair<ModifierKey, double>> last;

    bool tap(ModifierKey key, double time);
    void otherInput() { last.reset(); }
};

} // namespace lexora
