#include "app/hotkeys/KeymapKeyNames.h"

#include "core/hotkeys/KeyNames.h"
#include "platform/input_sources/XkbKeyboardSources.h"

namespace lexora {

KeymapKeyNames::KeymapKeyNames(const platform::XkbKeyboardSources& sources)
{
    KeyNames::setCharacterSource([&sources](int64_t keyCode) { return sources.latinCharacter(keyCode); });
}

KeymapKeyNames::~KeymapKeyNames() { KeyNames::setCharacterSource({}); }

} // namespace lexora
