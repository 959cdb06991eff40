#pragma once

#include "base/JsonFwd.h"
#include "core/layout/KeyStroke.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lexora {

enum class LayoutScript { latin, cyrillic, other };

std::string_view toString(LayoutScript script);
std::optional<LayoutScript> layoutScriptFromString(std::string_view text);
base::Json toJson(LayoutScript script);
// Any value other than one of the three strings is rejected.
std::optional<LayoutScript> layoutScriptFromJson(const base::Json& value);

// Lookups by a string_view without building a std::string.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

// A keyboard layout reduced to what the engine needs. Immutable once built and cheap to copy
// (copies share one table). Equal, and hashed, by id alone.
class KeyLayout {
public:
    using KeyMap = std::map<uint16_t, std::string>;
    // Keyed by the NFC form of a character.
    using ReverseMap = std::unordered_map<std::string, KeyStroke, TextHash, std::equal_to<>>;
    using CharacterSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;
    using StrokeSet = std::unordered_set<KeyStroke>;

    // The platform's form: maps from key code to text.
    KeyLayout(std::string id, std::string name, std::vector<std::string> languages, KeyMap plain,
        KeyMap shifted, StrokeSet deadKeys = {});
    // The built-in form: entry i of a list is the text of key code i; empty entries give none.
    KeyLayout(std::string id, std::string name, std::vector<std::string> languages,
        const std::vector<std::string>& plain, const std::vector<std::string>& shifted,
        StrokeSet deadKeys = {});

    const std::string& id() const { return d_->id; }
    const std::string& name() const { return d_->name; }
    const std::vector<std::string>& languages() const { return d_->languages; }
    const KeyMap& plain() const { return d_->plain; }
    const KeyMap& shifted() const { return d_->shifted; }
    const ReverseMap& reverse() const { return d_->reverse; }
    const CharacterSet& letters() const { return d_->letters; }
    const StrokeSet& deadKeys() const { return d_->deadKeys; }

    std::optional<std::string> language() const;
    LayoutScript script() const;

    // The text a stroke produces: Caps Lock without Shift upper-cases a one-letter entry.
    std::optional<std::string> character(const KeyStroke& stroke) const;
    // The map entry of a key code in the plain or shifted map, without Caps Lock applied.
    const std::string* entry(uint16_t keyCode, bool shift) const;
    std::optional<KeyStroke> stroke(std::string_view character) const;
    bool canType(std::string_view character) const;
    bool hasLetter(std::string_view character) const;
    // Caps Lock is ignored.
    bool isDeadKey(KeyStroke stroke) const;

    bool operator==(const KeyLayout& other) const { return d_ == other.d_ || d_->id == other.d_->id; }

private:
    struct Data {
        std::string id;
        std::string name;
        std::vector<std::string> languages;
        KeyMap plain;
        KeyMap shifted;
        ReverseMap reverse;
        CharacterSet letters;
        StrokeSet deadKeys;
        // Direct lookups for the usual key codes (pointers into the maps above).
        std::array<const std::string*, 128> fastPlain{};
        std::array<const std::string*, 128> fastShifted{};
    };
    void derive(Data& data);
    std::shared_ptr<const Data> d_;
};

// Whether a text is exactly one character.
bool isSingleCharacter(std::string_view text);

} // namespace lexora

template <> struct std::hash<lexora::KeyLayout> {
    size_t operator()(const lexora::KeyLayout& layout) const noexcept
    {
        return std::hash<std::string>{}(layout.id());
    }
};
