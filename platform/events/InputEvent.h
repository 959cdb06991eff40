#pragma once

#include "platform/events/EventMark.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Who produced an input event.
enum class InputSource {
    user, // a hardware device
    own, // our own XTest event, matched against the expected-event queue (see `mark`)
    foreign, // another program's XTest event
};

// One classified key or button event from the input thread.
struct InputEvent {
    enum class Kind { keyDown, keyUp, buttonDown };

    Kind kind = Kind::keyDown;
    InputSource source = InputSource::user;
    EventMark mark = EventMark::none;
    uint32_t xKeycode = 0;
    int64_t keyCode = -1; // the canonical key position, -1 for a key outside the table
    int button = 0;
    bool isRepeat = false; // a key-down of a key that is already down (auto-repeat)
    // The X server time in milliseconds, unwrapped to 64 bits (the server's wraps after 49 days).
    uint64_t timeMs = 0;
    // The canonical positions of the keys held after this event (modifiers among them).
    std::vector<int64_t> heldKeys;
    uint32_t group = 0; // the keyboard layout group in force
    std::string text; // what a key-down types in the current layout; empty for none
    bool capsLock = false; // Caps Lock was locked when the key went down

    double seconds() const { return static_cast<double>(timeMs) / 1000.0; }
};

} // namespace platform
