#pragma once

#include "platform/events/EventMark.h"

#include <cstdint>
#include <vector>

namespace platform {

// Posts synthesized key presses, each known to our listeners by its mark. Main thread.
class KeySender {
public:
    virtual ~KeySender() = default;
    // A key-down and a key-up of `keyCode` (a canonical key position) with exactly the modifiers
    // `modifiers` (`KeyModifiers` bits) held: modifiers the user still holds are released first
    // and never pressed again.
    virtual void press(int64_t keyCode, uint32_t modifiers, EventMark mark = EventMark::ownInput) = 0;
    // Locks the keyboard layout group; keys sent afterwards over the same connection type in it.
    virtual void lockGroup(uint32_t group) = 0;
    // Releases the modifier keys held now, before a run of presses; returns their positions.
    virtual std::vector<int64_t> liftModifiers(EventMark mark) = 0;
    // Presses again those of `lifted` that the user still holds on the keyboard itself; one
    // released meanwhile stays up.
    virtual void restoreModifiers(const std::vector<int64_t>& lifted, EventMark mark) = 0;
    // Returns once the window system has taken every key sent so far: keys played afterwards
    // over another connection come after them.
    virtual void sync() {}
};

} // namespace platform
