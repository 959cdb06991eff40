/*
 * Builds a layout's lookup tables and answers in both directions: which text a stroke gives, and
 * which stroke gives a character. The constructors fill a mutable Data, derive() computes the
 * reverse map, letter set and fast arrays from the two key maps, and the result is then held as
 * const. Lookups by character go through findCharacter, which must form its keys just as derive()
 * does.
 */
#include "core/layout/KeyLayout.h"

#include "base/Json.h"

#include "base/Text.h"
#include "base/TextScan.h"

#include <stdexcept>

namespace lexora {

namespace {

constexpr size_t kMaxListEntries = 65536;
// The key between left Shift and Z, missing from ANSI keyboards.
constexpr uint16_t kIsoKey = 10;

// Index i becomes key code i, so the size limit keeps the cast to uint16_t from wrapping: the last
// index allowed is 65535.
KeyLayout::KeyMap mapFromList(const std::vector<std::string>& list)
{
    if (list.size() > kMaxListEntries)
        throw std::length_error("a key list holds at most 65536 entries");
    KeyLayout::KeyMap map;
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].empty())
            map.emplace(static_cast<uint16_t>(i), list[i]);
    return map;
}

// The NFC key of one character; simple characters are their own key.
std::string characterKey(std::string_view character) { return base::nfc(character); }

// A simple character is looked up as it stands, with no temporary string. Other text is first
// brought to NFC, the form derive() stored, so a decomposed letter still matches.
template <class Map> auto findCharacter(const Map& map, std::string_view character)
{
    if (base::isSimpleText(character))
        return map.find(character);
    return map.find(characterKey(character));
}

} // namespace

std::string_view toString(LayoutScript script)
{
    switch (script) {
    case LayoutScript::latin:
        return "latin";
    case LayoutScript::cyrillic:
        return "cyrillic";
    case LayoutScript::other:
        return "other";
    }
    return "other";
}

std::optional<LayoutScript> layoutScriptFromString(std::string_view text)
{
    for (LayoutScript s : {LayoutScript::latin, LayoutScript::cyrillic, LayoutScript::other})
        if (toString(s) == text)
            return s;
    return std::nullopt;
}

base::Json toJson(LayoutScript script) { return std::string(toString(script)); }

std::optional<LayoutScript> layoutScriptFromJson(const base::Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return layoutScriptFromString(value.get<std::string>());
}

bool isSingleCharacter(std::string_view text)
{
    if (text.empty())
        return false;
    size_t count = 0;
    // The callback stops the walk at the second character, so "ab" and a whole page both end with
    // count at 2.
    base::forEachCharacter(text, [&](std::string_view) { return ++count < 2; });
    return count == 1;
}

KeyLayout::KeyLayout(std::string id, std::string name, std::vector<std::string> languages, KeyMap plain,
    KeyMap shifted, StrokeSet deadKeys)
{
    auto data = std::make_shared<Data>();
    data->id = std::move(id);
    data->name = std::move(name);
    data->languages = std::move(languages);
    data->plain = std::move(plain);
    data->shifted = std::move(shifted);
    data->deadKeys = std::move(deadKeys);
    // Has to run after the maps are in their final place, since the fast arrays point at strings
    // inside them; Data must not be copied afterwards.
    derive(*data);
    d_ = std::move(data);
}

KeyLayout::KeyLayout(std::string id, std::string name, std::vector<std::string> languages,
    const std::vector<std::string>& plain, const std::vector<std::string>& shifted, StrokeSet deadKeys)
    : KeyLayout(std::move(id), std::move(name), std::move(languages), mapFromList(plain),
        mapFromList(shifted), std::move(deadKeys))
{
}

// Plain is visited before shifted, and each map in rising key code, so the first stroke found for
// a character is kept: one without Shift beats one with it, then the lower code wins. The ISO key
// is the exception. Entries of whitespace or several characters get no reverse stroke, though
// entry() still returns them.
void KeyLayout::derive(Data& data)
{
    auto visit = [&](const KeyMap& map, bool shift) {
        for (const auto& [code, text] : map) {
            if (!isSingleCharacter(text) || base::isWhitespace(text))
                continue;
            auto [it, added] = data.reverse.try_emplace(characterKey(text), KeyStroke{code, shift, false});
            // A character also on the ISO key is typed with its other key, which every keyboard has.
            if (!added && it->second.keyCode == kIsoKey && code != kIsoKey)
                it->second = KeyStroke{code, shift, false};
            if (base::isLetter(text))
                data.letters.insert(characterKey(text));
        }
    };
    visit(data.plain, false);
    visit(data.shifted, true);
    for (const auto& [code, text] : data.plain)
        if (code < data.fastPlain.size())
            data.fastPlain[code] = &text;
    for (const auto& [code, text] : data.shifted)
        if (code < data.fastShifted.size())
            data.fastShifted[code] = &text;
}

std::optional<std::string> KeyLayout::language() const
{
    if (d_->languages.empty())
        return std::nullopt;
    return d_->languages.front();
}

// Upper and lower case count separately, so a to z plain and A to Z shifted give 52. A script
// needs at least 21 letters, and Latin wins a tie. Accented letters such as é lie outside both
// ranges and count for neither.
LayoutScript KeyLayout::script() const
{
    int latin = 0;
    int cyrillic = 0;
    for (const std::string& letter : d_->letters) {
        char32_t c = base::firstCodePoint(letter);
        if (c >= 0x41 && c <= 0x7A)
            ++latin;
        else if (c >= 0x400 && c <= 0x4FF)
            ++cyrillic;
    }
    constexpr int kMinScriptLetters = 20;
    if (latin > kMinScriptLetters && latin >= cyrillic)
        return LayoutScript::latin;
    if (cyrillic > kMinScriptLetters)
        return LayoutScript::cyrillic;
    return LayoutScript::other;
}

const std::string* KeyLayout::entry(uint16_t keyCode, bool shift) const
{
    // Codes below 128 are answered by the array alone, where null means no text; higher codes
    // search the map. The pointer stays valid as long as the layout's shared data.
    const auto& fast = shift ? d_->fastShifted : d_->fastPlain;
    if (keyCode < fast.size())
        return fast[keyCode];
    const KeyMap& map = shift ? d_->shifted : d_->plain;
    auto it = map.find(keyCode);
    return it == map.end() ? nullptr : &it->second;
}

std::optional<std::string> KeyLayout::character(const KeyStroke& stroke) const
{
    const std::string* text = entry(stroke.keyCode, stroke.shift);
    if (!text)
        return std::nullopt;
    if (stroke.capsLock && !stroke.shift && isSingleCharacter(*text) && base::isLetter(*text))
        return base::uppercased(*text);
    return *text;
}

std::optional<KeyStroke> KeyLayout::stroke(std::string_view character) const
{
    auto it = findCharacter(d_->reverse, character);
    if (it == d_->reverse.end())
        return std::nullopt;
    return it->second;
}

bool KeyLayout::canType(std::string_view character) const
{
    return findCharacter(d_->reverse, character) != d_->reverse.end();
}

bool KeyLayout::hasLetter(std::string_view character) const
{
    return findCharacter(d_->letters, character) != d_->letters.end();
}

bool KeyLayout::isDeadKey(KeyStroke stroke) const
{
    // The set is searched with Caps Lock off, so dead keys must be given to the constructor in
    // that form to be found.
    stroke.capsLock = false;
    return d_->deadKeys.contains(stroke);
}

} // namespace lexora
