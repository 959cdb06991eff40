#pragma once

#include "base/Observable.h"
#include "core/hotkeys/Hotkey.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

// The one place that names keys and builds the display text of a hotkey, with the names a Linux
// keyboard shows ("Ctrl+Alt+K", «Правый Alt»). Key codes are the canonical key positions.
namespace lexora::KeyNames {

// F1…F20 by key code.
const std::map<int64_t, std::string>& functionKeys();

std::set<ModifierKey> heldModifiers(uint64_t rawFlags);
std::optional<ModifierKey> modifierKey(int64_t keyCode);
std::string keyName(int64_t keyCode);
std::string display(const Hotkey& hotkey);

// The character a key shows in the current Latin layout, given by the keyboard backend at
// start; without one, the US layout's.
using CharacterSource = std::function<std::optional<std::string>(int64_t keyCode)>;
void setCharacterSource(CharacterSource source);

// Told on the main thread when the names may have changed (a new source, a new keymap behind
// it), so that names on screen are read again.
[[nodiscard]] base::Subscription onNamesChanged(std::function<void()> fn);
void namesChanged();

} // namespace lexora::KeyNames
