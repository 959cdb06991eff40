#pragma once

// Character scanning for hot paths (the layout switcher judges every typed word): walks the
// characters (extended grapheme clusters) of UTF-8 text without allocating when the text holds
// only code points that always form a cluster of their own (Latin, Cyrillic, Greek, common
// punctuation), and falls back to ICU's character breaks otherwise. Properties are those of a
// character's first code point.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace base {

// Decodes the code point at `offset`, advancing it; invalid bytes read as U+FFFD (one byte).
char32_t decodeUtf8(std::string_view text, size_t& offset);
void appendUtf8(std::string& out, char32_t codePoint);

// Whether a code point always stands alone as one character and is its own NFC form.
bool isSimpleScalar(char32_t c);

// The byte offsets where characters start, plus text.size() at the end (ICU breaks).
std::vector<size_t> characterBoundaries(std::string_view text);

// Calls fn(std::string_view character) for each character in order; stops early when fn
// returns false (fn may also return void).
template <class Fn> void forEachCharacter(std::string_view text, Fn&& fn)
{
    size_t offset = 0;
    bool simple = true;
    while (offset < text.size()) {
        if (!isSimpleScalar(decodeUtf8(text, offset))) {
            simple = false;
            break;
        }
    }
    auto call = [&](std::string_view character) {
        if constexpr (std::is_same_v<decltype(fn(character)), bool>)
            return fn(character);
        else {
            fn(character);
            return true;
        }
    };
    if (simple) {
        size_t start = 0;
        offset = 0;
        while (offset < text.size()) {
            decodeUtf8(text, offset);
            if (!call(text.substr(start, offset - start)))
                return;
            start = offset;
        }
        return;
    }
    std::vector<size_t> bounds = characterBoundaries(text);
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
        if (!call(text.substr(bounds[i], bounds[i + 1] - bounds[i])))
            return;
}

size_t characterCount(std::string_view text);
// The characters of `text` as views into it.
std::vector<std::string_view> characters(std::string_view text);

// Properties of a code point and of a character (by its first code point).
bool isLetterScalar(char32_t c); // Alphabetic
bool isNumberScalar(char32_t c); // any numeric type
bool isWhitespaceScalar(char32_t c); // White_Space
bool isUppercaseScalar(char32_t c); // Uppercase
bool isLowercaseScalar(char32_t c); // Lowercase
bool isSpaceSeparatorScalar(char32_t c); // general category Zs
char32_t firstScalar(std::string_view text);
bool characterIsLetter(std::string_view character);
bool characterIsNumber(std::string_view character);
bool characterIsWhitespace(std::string_view character);

// Locale-free full Unicode case mapping; the lower-case path maps code point by code point
// unless the text needs a context- or length-changing mapping.
std::string lowercaseText(std::string_view text);
std::string uppercaseText(std::string_view text);
void appendLowercase(std::string& out, std::string_view text);

// The NFC form; text of simple scalars is returned unchanged without a trip through ICU.
std::string nfcText(std::string_view text);

} // namespace base
