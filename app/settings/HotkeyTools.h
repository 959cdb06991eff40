#pragma once

#include "core/hotkeys/HotkeyTarget.h"

namespace lexora {

class HotkeyCenter;
class HotkeyField;
class HotkeyRecorder;
class HotkeysStore;

// What every hotkey field of the pages works on: the one bindings store, the one recorder and
// the one hotkey centre of the application.
struct HotkeyTools {
    HotkeysStore& store;
    HotkeyRecorder& recorder;
    HotkeyCenter& center;

    HotkeyField* field(const HotkeyTarget& target) const;
};

} // namespace lexora
