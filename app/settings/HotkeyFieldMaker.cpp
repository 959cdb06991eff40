/*
 * Binds the store, recorder and centre by reference into a field-making function; all three must
 * outlive it.
 */
#include "app/settings/HotkeyFieldMaker.h"

#include "app/hotkeys/HotkeyField.h"

namespace lexora {

HotkeyFieldMaker hotkeyFields(HotkeysStore& store, HotkeyRecorder& recorder, HotkeyCenter& center)
{
    return [&store, &recorder, &center](const HotkeyTarget& target) -> QWidget* {
        return new HotkeyField(target, store, recorder, center);
    };
}

} // namespace lexora
