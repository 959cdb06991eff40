/*
 * Recognises a lone modifier tap by remembering the press and checking it at release.
 */
#include "core/hotkeys/ModifierTapDetector.h"

namespace lexora {

std::optional<ModifierKey> ModifierTapDetector::modifiersChanged(
    ModifierKey key, const std::set<ModifierKey>& held, double time)
{
    if (held.contains(key)) {
        if (held.size() == 1)
            candidate = std::make_pair(key, time);
        else
            candidate.reset();
        return std::nullopt;
    }
    // Every release takes the candidate out, whatever the result, so one press yields at most one
    // tap.
    auto started = std::exchange(candidate, std::nullopt);
    if (started && started->first == key && held.empty()
        && time - started->second <= maxDuration + kTapTimeTolerance)
        return key;
    return std::nullopt;
}

} // namespace lexora
