/*
 * Holds one shortcut as a kind tag plus the fields of all kinds, with a hash so that it can key
 * unordered containers. The factories fill the fields their kind does not use with fixed values,
 * which lets the defaulted equality simply compare everything.
 */
#pragma once

#include "core/hotkeys/HotkeyModifiers.h"
#include "core/hotkeys/ModifierKey.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace lexora {

// A key combination, a single tap of one side-specific modifier key, or a double tap of one.
class Hotkey {
public:
    enum class Case { combo, tap, doubleTap };

    static Hotkey combo(int64_t keyCode, HotkeyModifiers modifiers)
    {
        return Hotkey(Case::combo, keyCode, modifiers, {});
    }
    static Hotkey tap(ModifierKey key) { return Hotkey(Case::tap, 0, {}, key); }
    static Hotkey doubleTap(ModifierKey key) { return Hotkey(Case::doubleTap, 0, {}, key); }

    Case kind() const { return case_; }
    // Combination only.
    int64_t keyCode() const { return keyCode_; }
    HotkeyModifiers modifiers() const { return modifiers_; }
    // Taps only.
    ModifierKey key() const { return key_; }
    bool isModifierTap() const { return case_ != Case::combo; }

    bool operator==(const Hotkey&) const = default;

private:
    Hotkey(Case c, int64_t keyCode, HotkeyModifiers modifiers, ModifierKey key)
        : case_(c)
        , keyCode_(keyCode)
        , modifiers_(modifiers)
        , key_(key)
    {
    }

    Case case_;
    int64_t keyCode_;
    HotkeyModifiers modifiers_;
    ModifierKey key_;
};

} // namespace lexora

template <> struct std::hash<lexora::Hotkey> {
    size_t operator()(const lexora::Hotkey& h) const noexcept
    {
        size_t seed = static_cast<size_t>(h.kind());
        // A tap contributes its key, a combination its key code times 31 plus the raw modifiers:
        // code 4 with raw value 2 gives 126. The kind in the seed tells a tap from a double tap of
        // the same key.
        uint64_t payload = h.isModifierTap()
            ? static_cast<uint64_t>(h.key())
            : static_cast<uint64_t>(h.keyCode()) * 31u + static_cast<uint64_t>(h.modifiers().rawValue);
        return seed * 1000003u ^ std::hash<uint64_t>{}(payload);
    }
};
