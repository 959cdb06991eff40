/*
 * Makes a hotkey field over the shared tools; the caller parents it.
 */
#include "app/settings/HotkeyTools.h"

#include "app/hotkeys/HotkeyField.h"

namespace lexora {

HotkeyField* HotkeyTools::field(const HotkeyTarget& target) const
{
    return new HotkeyField(target, store, recorder, center);
}

} // namespace lexora
