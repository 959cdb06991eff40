/*
 * Installs the keymap as the shared source of key names and removes it on destruction, because the
 * installed function refers to `sources`.
 */
#include "app/hotkeys/KeymapKeyNames.h"

#include "core/hotkeys/KeyNames.h"
#include "platform/input_sources/XkbKeyboardSources.h"

namespace lexora {

KeymapKeyNames::KeymapKeyNames(platform::XkbKeyboardSources& sources)
    : keymapChanged_(sources.onEnabledChanged([] { KeyNames::namesChanged(); }))
{
    KeyNames::setCharacterSource([&sources](int64_t keyCode) { return sources.latinCharacter(keyCode); });
}

KeymapKeyNames::~KeymapKeyNames() { KeyNames::setCharacterSource({}); }

} // namespace lexora
