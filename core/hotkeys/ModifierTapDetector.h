#pragma once

#include "core/hotkeys/ModifierKey.h"

#include <optional>
#include <set>
#include <utility>

namespace lexora {

// Event times are whole milliseconds turned into seconds; a difference of exactly the limit may
// come out a hair above it in floating point and must still count.
inline constexpr double kTapTimeTolerance = 1e-6;

// Turns modifier-key changes into taps: one modifier pressed alone and released, with nothing
// else held, within `maxDuration` seconds (inclusive).
struct ModifierTapDetector {
    double maxDuration = 0.4;
    std::optional<std::pair<ModifierKey, double>> candidate;

    // `held`: the modifiers held after the change; `time` in seconds on the caller's clock.
    std::optional<ModifierKey> modifiersChanged(
        ModifierKey key, const std::set<ModifierKey>& held, double time);
    // Any key-down, click or lost event stream.
    void otherInput() { candidate.reset(); }
};

} // namespace lexora
