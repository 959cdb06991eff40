#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lexora {

// One side-specific modifier key. Command is Ctrl on a Linux keyboard, Option is Alt and
// Control is Super; the stored names and bits stay the model's own.
enum class ModifierKey {
    leftCommand,
    rightCommand,
    leftOption,
    rightOption,
    leftControl,
    rightControl,
    leftShift,
    rightShift,
    fn,
};

inline constexpr std::array<ModifierKey, 9> kAllModifierKeys = {ModifierKey::leftCommand,
    ModifierKey::rightCommand, ModifierKey::leftOption, ModifierKey::rightOption, ModifierKey::leftControl,
    ModifierKey::rightControl, ModifierKey::leftShift, ModifierKey::rightShift, ModifierKey::fn};

// The case name, as stored.
std::string_view rawValue(ModifierKey key);
std::optional<ModifierKey> modifierKeyFromRaw(std::string_view raw);
// The display name on a Linux keyboard: «Правый Alt», «Левый Ctrl», "Fn".
std::string_view title(ModifierKey key);
// The canonical key position of the key (Caps Lock, 57, is none of them).
int keyCode(ModifierKey key);
// The bit of the raw modifier flags that is set while the key is held.
uint64_t flagBit(ModifierKey key);

} // namespace lexora
