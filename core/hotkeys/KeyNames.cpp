/*
 * Turns key codes and hotkeys into the text shown to the user. keyName tries the function keys,
 * then the special keys, then the character of the key, and last a numbered fallback; display adds
 * the modifiers or the tap form. The installed character source is shared state behind a mutex,
 * and replacing it tells the subscribers to read the names again.
 */
#include "core/hotkeys/KeyNames.h"

#include "base/Text.h"
#include "core/layout/BuiltinLayouts.h"

#include <mutex>

namespace lexora::KeyNames {
namespace {

const std::map<int64_t, std::string>& specialKeys()
{
    static const std::map<int64_t, std::string> names = {
        {49, "Пробел"},
        {36, "Enter"},
        {76, "Num Enter"},
        {48, "Tab"},
        {51, "Backspace"},
        {117, "Delete"},
        {53, "Esc"},
        {123, "←"},
        {124, "→"},
        {126, "↑"},
        {125, "↓"},
        {115, "Home"},
        {119, "End"},
        {116, "PgUp"},
        {121, "PgDn"},
    };
    return names;
}

std::mutex& sourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

CharacterSource& installedSource()
{
    static CharacterSource source;
    return source;
}

std::optional<std::string> usCharacter(int64_t keyCode)
{
    // The range is checked before the cast to 16 bits; without it 65536 would wrap to 0 and be
    // named "A".
    if (keyCode < 0 || keyCode > 0xFFFF)
        return std::nullopt;
    const std::string* text = BuiltinLayouts::us().entry(static_cast<uint16_t>(keyCode), false);
    if (!text || text->empty())
        return std::nullopt;
    return *text;
}

std::optional<std::string> character(int64_t keyCode)
{
    CharacterSource source;
    {
        // The source is copied under the lock and called after it is released, so a source that
        // takes long or installs another one does not block on this mutex.
        std::lock_guard lock(sourceMutex());
        source = installedSource();
    }
    // An installed source has the last word: when it gives nothing for a key, the US layout is not
    // consulted.
    auto text = source ? source(keyCode) : usCharacter(keyCode);
    if (!text || text->empty())
        return std::nullopt;
    // A letter key reads as its Latin capital even while a Cyrillic layout is active.
    return base::uppercased(*text);
}

base::Signal<>& changes()
{
    static base::Signal<> signal;
    return signal;
}

} // namespace

const std::map<int64_t, std::string>& functionKeys()
{
    static const std::map<int64_t, std::string> keys = {
        {122, "F1"},
        {120, "F2"},
        {99, "F3"},
        {118, "F4"},
        {96, "F5"},
        {97, "F6"},
        {98, "F7"},
        {100, "F8"},
        {101, "F9"},
        {109, "F10"},
        {103, "F11"},
        {111, "F12"},
        {105, "F13"},
        {107, "F14"},
        {113, "F15"},
        {106, "F16"},
        {64, "F17"},
        {79, "F18"},
        {80, "F19"},
        {90, "F20"},
    };
    return keys;
}

std::set<ModifierKey> heldModifiers(uint64_t rawFlags)
{
    std::set<ModifierKey> held;
    for (ModifierKey key : kAllModifierKeys)
        if (rawFlags & flagBit(key))
            held.insert(key);
    return held;
}

std::optional<ModifierKey> modifierKey(int64_t keyCode)
{
    for (ModifierKey key : kAllModifierKeys)
        if (lexora::keyCode(key) == keyCode)
            return key;
    return std::nullopt;
}

std::string keyName(int64_t keyCode)
{
    if (auto it = functionKeys().find(keyCode); it != functionKeys().end())
        return it->second;
    // The tables must come before the character: key 49 types a blank on the US layout, which
    // would show as an invisible name.
    if (auto it = specialKeys().find(keyCode); it != specialKeys().end())
        return it->second;
    if (auto text = character(keyCode))
        return *text;
    return "#" + std::to_string(keyCode);
}

std::string display(const Hotkey& hotkey)
{
    switch (hotkey.kind()) {
    case Hotkey::Case::combo: {
        // Modifiers 6 with key 14 give "Alt+Super+E" on the US layout; without named modifiers the
        // key stands alone, with no leading plus.
        std::string prefix = hotkey.modifiers().symbols();
        std::string key = keyName(hotkey.keyCode());
        return prefix.empty() ? key : prefix + "+" + key;
    }
    case Hotkey::Case::tap:
        return std::string(title(hotkey.key()));
    case Hotkey::Case::doubleTap:
        return std::string(title(hotkey.key())) + " ×2";
    }
    return {};
}

void setCharacterSource(CharacterSource source)
{
    {
        std::lock_guard lock(sourceMutex());
        installedSource() = std::move(source);
    }
    // Called after the lock is released, because a listener that reads names again takes the same
    // non-recursive mutex in character() and would deadlock.
    namesChanged();
}

base::Subscription onNamesChanged(std::function<void()> fn)
{
    return changes().subscribe([fn = std::move(fn)] { fn(); });
}

void namesChanged() { changes().emit(); }

} // namespace lexora::KeyNames
