#pragma once

#include "platform/events/EventMark.h"

#include <cstdint>
#include <optional>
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
    // Before a run of presses: the keys sent next become the keyboard's own, and the locked group
    // is told again, so a program that starts from the first group whenever the keyboard changes
    // device (Qt 5) types them in the layout in force.
    virtual void takeKeyboard() {}
    // Releases the modifier keys held now, before a run of presses; returns their positions.
    virtual std::vector<int64_t> liftModifiers(EventMark mark) = 0;
    // Presses again those of `lifted` that the user still holds on the keyboard itself; one
    // released meanwhile stays up.
    virtual void restoreModifiers(const std::vector<int64_t>& lifted, EventMark mark) = 0;
    // Returns once the window system has taken every key sent so far: keys played afterwards
    // over another connection come after them.
    virtual void sync() {}
    // Keys sent from now on go to `window` (none: the window with the focus now), even once
    // another window has taken the focus; false, and nothing pinned, when the focus has left
    // `window` already (a move to another window of its program's own is no leaving). Where
    // windows cannot be told apart, keys go wherever the focus is.
    virtual bool pinFocus(std::optional<uint64_t> window)
    {
        (void)window;
        return true;
    }
    virtual void unpinFocus() {}
    // The window keys are pinned to; none when they go wherever the focus is.
    virtual std::optional<uint64_t> pinnedFocus() const { return std::nullopt; }
};

} // namespace platform
