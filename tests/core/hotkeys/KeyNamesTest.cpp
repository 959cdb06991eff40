/*
 * Checks the text shown for hotkeys and the translation of key codes and flag bits into modifier
 * keys. The names come from a built-in table unless a character source is set; that source is
 * shared by the whole process, so the test that sets it has to clear it again.
 */
#include "core/hotkeys/KeyNames.h"

#include <gtest/gtest.h>

using namespace lexora;

TEST(KeyNames, NamesKeysAsALinuxKeyboardShowsThem)
{
    struct Case {
        Hotkey hotkey;
        std::string expected;
    };
    // Command is shown as Ctrl, option as Alt and control as Super, in the fixed order Ctrl, Alt,
    // Shift, Super. Unknown modifier bits are ignored, while an unknown key code is shown as its
    // number.
    const Case cases[] = {
        {Hotkey::combo(3, {HotkeyModifiers::control | HotkeyModifiers::option}), "Alt+Super+F"},
        {Hotkey::combo(40, {15}), "Ctrl+Alt+Shift+Super+K"},
        {Hotkey::combo(9, {HotkeyModifiers::command | 0x100}), "Ctrl+V"},
        {Hotkey::combo(122, {}), "F1"},
        {Hotkey::combo(49, {HotkeyModifiers::option}), "Alt+Пробел"},
        {Hotkey::combo(0, {HotkeyModifiers::command}), "Ctrl+A"},
        {Hotkey::combo(250, {HotkeyModifiers::command}), "Ctrl+#250"},
        {Hotkey::combo(-7, {}), "#-7"},
        {Hotkey::tap(ModifierKey::rightOption), "Правый Alt"},
        {Hotkey::doubleTap(ModifierKey::rightShift), "Правый Shift ×2"},
        {Hotkey::tap(ModifierKey::leftCommand), "Левый Ctrl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyNames::display(c.hotkey), c.expected);
}

TEST(KeyNames, ModifierKeysAndFlags)
{
    EXPECT_EQ(KeyNames::modifierKey(61), ModifierKey::rightOption);
    EXPECT_FALSE(KeyNames::modifierKey(57)); // Caps Lock
    EXPECT_FALSE(KeyNames::modifierKey(64));
    EXPECT_EQ(
        KeyNames::heldModifiers(0x40 | 0x2), (std::set{ModifierKey::rightOption, ModifierKey::leftShift}));
    EXPECT_EQ(KeyNames::heldModifiers(0x800000), std::set{ModifierKey::fn});
    // These bits alone name no particular key, so the set stays empty.
    EXPECT_TRUE(KeyNames::heldModifiers(0x100000 | 0x80000 | 0x40000 | 0x20000).empty());
}

TEST(KeyNames, CharacterSourceNamesLetterKeysInUpperCase)
{
    KeyNames::setCharacterSource([](int64_t code) -> std::optional<std::string> {
        if (code == 6)
            return "я";
        return std::nullopt;
    });
    EXPECT_EQ(KeyNames::keyName(6), "Я");
    // A source that has no answer leads to the number, not to the built-in name, which for code 0
    // is "A".
    EXPECT_EQ(KeyNames::keyName(0), "#0");
    KeyNames::setCharacterSource({});
    EXPECT_EQ(KeyNames::keyName(6), "Z");
}
