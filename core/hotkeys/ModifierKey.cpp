/*
 * Answers every question about a modifier key from one table, so that its stored name, title, key
 * code and flag bit stay together in one row.
 */
#include "core/hotkeys/ModifierKey.h"

#include "base/RawValue.h"

namespace lexora {
namespace {

struct KeyFacts {
    std::string_view raw;
    std::string_view title;
    int keyCode;
    uint64_t flagBit;
};

const KeyFacts& facts(ModifierKey key)
{
    // Rows are found by the enum's numeric value, so they must stay in its order: rightOption is 3
    // and reads the fourth row, code 61 and bit 0x40. A new modifier needs a row at its position
    // and a place in kAllModifierKeys.
    static constexpr KeyFacts table[] = {
        {"leftCommand", "Левый Ctrl", 55, 0x8},
        {"rightCommand", "Правый Ctrl", 54, 0x10},
        {"leftOption", "Левый Alt", 58, 0x20},
        {"rightOption", "Правый Alt", 61, 0x40},
        {"leftControl", "Левый Super", 59, 0x1},
        {"rightControl", "Правый Super", 62, 0x2000},
        {"leftShift", "Левый Shift", 56, 0x2},
        {"rightShift", "Правый Shift", 60, 0x4},
        {"fn", "Fn", 63, 0x800000},
    };
    return table[static_cast<size_t>(key)];
}

} // namespace

std::string_view rawValue(ModifierKey key) { return facts(key).raw; }

std::optional<ModifierKey> modifierKeyFromRaw(std::string_view raw)
{
    return base::caseWithRawValue(kAllModifierKeys, raw);
}

std::string_view title(ModifierKey key) { return facts(key).title; }

int keyCode(ModifierKey key) { return facts(key).keyCode; }

uint64_t flagBit(ModifierKey key) { return facts(key).flagBit; }

} // namespace lexora
