#pragma once

#include "base/Observable.h"
#include "core/hotkeys/ModifierTapDetector.h"

namespace platform {
class InputEventSource;
struct InputEvent;
} // namespace platform

namespace lexora {

class HotkeyCenter;

// Feeds the hotkey centre with the modifier taps from the input events: every modifier press
// and release but our own synthesized ones goes to the tap detector; any key-down (ours too) or
// click cancels a tap in the making and a half-made double tap.
class ModifierTaps {
public:
    ModifierTaps(platform::InputEventSource& source, HotkeyCenter& center);

    void handle(const platform::InputEvent& event);

private:
    HotkeyCenter& center_;
    ModifierTapDetector detector_;
    base::Subscription subscription_;
};

} // namespace lexora
