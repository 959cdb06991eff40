/*
 * Compares each tap with the remembered one; a completed pair clears it, so a third quick tap
 * starts afresh.
 */
#include "core/hotkeys/DoubleTapDetector.h"

#include "core/hotkeys/ModifierTapDetector.h"

namespace lexora {

bool DoubleTapDetector::tap(ModifierKey key, double time)
{
    if (last && last->first == key && time - last->second <= window + kTapTimeTolerance) {
        last.reset();
        return true;
    }
    last = std::make_pair(key, time);
    return false;
}

} // namespace lexora
