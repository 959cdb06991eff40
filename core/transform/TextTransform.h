#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// The one-step transforms the panel offers for a selected text; raw values are the case names.
enum class TextTransform {
    uppercase,
    lowercase,
    titleCase,
    sentenceCase,
    collapseSpaces,
    joinLines,
    sortAscending,
    sortDescending,
    uniqueLines,
    wrapGuillemets,
    wrapQuotes,
    wrapParens,
    wrapBrackets,
};

inline constexpr std::array<TextTransform, 13> kAllTextTransforms = {
    TextTransform::uppercase,     TextTransform::lowercase,      TextTransform::titleCase,
    TextTransform::sentenceCase,  TextTransform::collapseSpaces, TextTransform::joinLines,
    TextTransform::sortAscending, TextTransform::sortDescending, TextTransform::uniqueLines,
    TextTransform::wrapGuillemets, TextTransform::wrapQuotes,    TextTransform::wrapParens,
    TextTransform::wrapBrackets,
};

std::string_view rawValue(TextTransform transform);
std::optional<TextTransform> textTransformFromRawValue(std::string_view raw);
// The Russian name shown in the panel.
std::string_view title(TextTransform transform);
// The symbol shown beside it.
std::string_view icon(TextTransform transform);
// Whether the panel offers it for `text`: the line transforms need a line feed, the others a
// non-empty text (spaces count).
bool applies(TextTransform transform, std::string_view text);
// The transformed text; every transform accepts every text. Case mapping, title case and line
// sorting use the locale "ru_RU".
std::string apply(TextTransform transform, std::string_view text);

// Counts of a text for the panel's statistics line.
struct TextStats {
    int64_t characters = 0;         // user-perceived characters
    int64_t charactersNoSpaces = 0; // characters that are not whitespace or line breaks
    int64_t words = 0;              // Unicode word segments holding a letter or a digit
    int64_t lines = 0;              // 0 for the empty text, else the parts between line feeds

    TextStats() = default;
    explicit TextStats(std::string_view text);

    // "Слов: 4 · Символов: 22 (без пробелов 19) · Строк: 2"
    std::string summary() const;

    bool operator==(const TextStats&) const = default;
};

} // namespace lexora
