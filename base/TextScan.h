#pragma once

// The code-point layer under the text helpers of Text.h, and character walking for hot paths (the
// layout switcher judges every typed word). Characters (extended grapheme clusters) are walked
// without allocating: text made only of code points that always form a character of their own
// (Latin, Cyrillic, common punctuation) is walked byte by byte, anything else through ICU's
// character breaks. Text.h holds the public names for characters, properties, case and NFC; this
// header adds only what the hot paths need beyond them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace base {

// Whether every byte is ASCII; one OR over the bytes vectorises, and most texts the switcher
// sees per keystroke are short ASCII.
inline bool isAscii(std::string_view text)
{
    unsigned char bits = 0;
    for (char c : text)
        bits |= static_cast<unsigned char>(c);
    return bits < 0x80;
}

namespace detail {
// The out-of-line halves of decodeUtf8 and isSimpleText below.
char32_t decodeUtf8Sequence(std::string_view text, size_t& offset);
bool isSimpleBeyondAscii(std::string_view text);
} // namespace detail

// Decodes the code point at `offset` and advances past it; an ill-formed sequence (its maximal
// part) reads as one U+FFFD.
inline char32_t decodeUtf8(std::string_view text, size_t& offset)
{
    auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80) {
        ++offset;
        return lead;
    }
    return detail::decodeUtf8Sequence(text, offset);
}

// Appends the UTF-8 form of a code point; a surrogate or a value past U+10FFFF becomes U+FFFD.
void appendUtf8(std::string& out, char32_t codePoint);
// The code point of a character made of exactly one.
std::optional<char32_t> singleScalar(std::string_view character);

// Whether a code point always stands alone as one character and is its own NFC form.
bool isSimpleScalar(char32_t c);

// Whether `text` is well-formed and made only of simple code points and CR. In such text every
// code point is a character, except CR LF, and the text is in NFC.
inline bool isSimpleText(std::string_view text) { return isAscii(text) || detail::isSimpleBeyondAscii(text); }

namespace detail {

// The byte length of the simple character at `offset` (CR LF counts as one).
inline size_t simpleCharacterLength(std::string_view text, size_t offset)
{
    auto lead = static_cast<unsigned char>(text[offset]);
    if (lead < 0x80)
        return lead == '\r' && offset + 1 < text.size() && text[offset + 1] == '\n' ? 2 : 1;
    return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The start of the simple character that ends at `end`.
inline size_t simpleCharacterStart(std::string_view text, size_t end)
{
    if (end >= 2 && text[end - 2] == '\r' && text[end - 1] == '\n')
        return end - 2;
    size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return start;
}

// Walks ICU's character breaks of `text` (from the last character when `reversed`), calling
// step(context, start, end) per character until it returns false. Allocates nothing per call.
using CharacterStep = bool (*)(void* context, size_t start, size_t end);
void walkCharacterBreaks(std::string_view text, bool reversed, CharacterStep step, void* context);

template <class Fn> bool callCharacter(Fn& fn, std::string_view character)
{
    if constexpr (std::is_same_v<std::invoke_result_t<Fn&, std::string_view>, bool>)
        return fn(character);
    else {
        fn(character);
        return true;
    }
}

template <class Fn> void walk(std::string_view text, bool reversed, Fn& fn)
{
    if (isSimpleText(text)) {
        if (!reversed) {
            for (size_t offset = 0; offset < text.size();) {
                size_t length = simpleCharacterLength(text, offset);
                if (!callCharacter(fn, std::string_view(text.data() + offset, length)))
                    return;
                offset += length;
            }
        } else {
            for (size_t end = text.size(); end > 0;) {
                size_t start = simpleCharacterStart(text, end);
                if (!callCharacter(fn, std::string_view(text.data() + start, end - start)))
                    return;
                end = start;
            }
        }
        return;
    }
    struct Context {
        std::string_view text;
        Fn& fn;
    } context{text, fn};
    walkCharacterBreaks(
        text, reversed,
        [](void* p, size_t start, size_t end) {
            auto& c = *static_cast<Context*>(p);
            return callCharacter(c.fn, std::string_view(c.text.data() + start, end - start));
        },
        &context);
}

} // namespace detail

// Calls fn(std::string_view character) for each character in order; stops early when fn
// returns false (fn may also return void).
template <class Fn> void forEachCharacter(std::string_view text, Fn&& fn) { detail::walk(text, false, fn); }

// The same from the last character to the first.
template <class Fn> void forEachCharacterReversed(std::string_view text, Fn&& fn)
{
    detail::walk(text, true, fn);
}

// Properties of one code point; Text.h's isLetter, isNumber and isWhitespace apply them to a
// character's first code point.
bool isLetterScalar(char32_t c); // Alphabetic
bool isNumberScalar(char32_t c); // any numeric type
bool isWhitespaceScalar(char32_t c); // White_Space
bool isUppercaseScalar(char32_t c); // Uppercase
bool isLowercaseScalar(char32_t c); // Lowercase
bool isSpaceSeparatorScalar(char32_t c); // general category Zs
// A word character as ICU regular expressions read \w: Alphabetic, marks, decimal digits,
// connector punctuation, ZWNJ and ZWJ.
bool isWordScalar(char32_t c);

} // namespace base
