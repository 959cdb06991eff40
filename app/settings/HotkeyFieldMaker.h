#pragma once

#include "core/hotkeys/HotkeyTarget.h"

#include <functional>

class QWidget;

namespace lexora {

class HotkeyCenter;
class HotkeyRecorder;
class HotkeysStore;

// Makes the hotkey field of one target for the editors' rows; null leaves the field out.
using HotkeyFieldMaker = std::function<QWidget*(const HotkeyTarget&)>;

// Fields that record into `store` through the one recorder and centre.
HotkeyFieldMaker hotkeyFields(HotkeysStore& store, HotkeyRecorder& recorder, HotkeyCenter& center);

} // namespace lexora
