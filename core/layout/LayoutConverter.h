#pragma once

#include "core/layout/KeyLayout.h"
#include "core/layout/TypedKey.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

// What the same keys would have typed in another layout, and the reverse: the keys that type a
// text. Pure functions over values.
namespace LayoutConverter {

struct Token {
    std::string text;
    bool isWord = false;
    bool operator==(const Token&) const = default;
};

// The text the keys type in `layout`; keys without a stroke, or whose key the layout lacks,
// keep their own text.
std::string render(std::span<const TypedKey> keys, const KeyLayout& layout);
void appendRendering(std::string& out, const TypedKey& key, const KeyLayout& layout);
// Like render, but the punctuation keys of the leading and/or trailing run keep their text.
std::string renderKeepingEdgePunctuation(
    std::span<const TypedKey> keys, const KeyLayout& layout, bool leading, bool trailing);
// One key per character, with the stroke that types it in `source` (none when none does).
std::vector<TypedKey> keys(std::string_view text, const KeyLayout& source);
std::string convert(std::string_view text, const KeyLayout& source, const KeyLayout& target);
// The layout whose letters cover most letters of the text; ties go to the earlier layout.
std::optional<KeyLayout> guessSource(std::string_view text, std::span<const KeyLayout> layouts);
// Alternating runs of non-whitespace (words) and whitespace.
std::vector<Token> tokens(std::string_view text);

// A key whose text is one character that is neither a letter, a number nor whitespace.
bool isPunctuationKey(const TypedKey& key);

} // namespace LayoutConverter

} // namespace lexora
