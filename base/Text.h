#pragma once

// Unicode text helpers on ICU. Text is UTF-8 `std::string`; a "character" is an extended
// grapheme cluster; two characters are equal when canonically equivalent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// --- encodings
std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text);
size_t utf16Length(std::string_view text);
bool isValidUtf8(std::string_view text);
// Invalid sequences become U+FFFD.
std::string repairUtf8(std::string_view text);
// The code points of `text` (invalid bytes read as U+FFFD).
std::u32string toUtf32(std::string_view text);
std::string fromUtf32(std::u32string_view text);
std::string fromCodePoint(char32_t codePoint);

// --- characters (grapheme clusters)
// Views into `text`, one per character.
std::vector<std::string_view> graphemes(std::string_view text);
size_t graphemeCount(std::string_view text);
// Whether `text` has more than `count` characters. Looks at no more of the text than the first
// `count` + 1 characters (a selection may be megabytes long).
bool hasMoreCharactersThan(std::string_view text, size_t count);
// The first / last `count` characters (all of them when there are fewer).
std::string_view graphemePrefix(std::string_view text, size_t count);
std::string_view graphemeSuffix(std::string_view text, size_t count);

// --- normalisation and equality
std::string nfc(std::string_view text);
std::string nfd(std::string_view text);
bool canonicallyEqual(std::string_view a, std::string_view b);

// --- properties, by the first code point of a character
char32_t firstCodePoint(std::string_view text);
bool isLetter(std::string_view character);     // Alphabetic
bool isNumber(std::string_view character);     // any numeric type
bool isWhitespace(std::string_view character); // White_Space
// Upper-case: one code point with the Uppercase property, or else unchanged by upper-casing and
// changed by lower-casing (the whole character). Lower-case likewise.
bool isUppercase(std::string_view character);
bool isLowercase(std::string_view character);

// --- case. Without a locale the mapping is the locale-free Unicode one; `locale` is an ICU id
// such as "ru_RU".
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text, const char* locale);
std::string uppercased(std::string_view text, const char* locale);
// Every word's first character upper-cased and the rest lower-cased.
std::string capitalized(std::string_view text, const char* locale);

// --- blank and trimming (whitespace and line breaks)
bool isBlank(std::string_view text);
std::string_view trimmed(std::string_view text);

// --- comparison as people sort: ignores case, compares runs of digits by value ("9" < "10").
int localizedStandardCompare(std::string_view a, std::string_view b);
// Whether `text` contains `query` ignoring case and accents ("Ё" in "ещё", "e" in "Café"); an
// empty query is contained nowhere.
bool localizedStandardContains(std::string_view text, std::string_view query);

// --- word segmentation (UAX #29): the ranges of the words, without spaces and punctuation.
struct TextRange {
    size_t offset = 0; // bytes
    size_t length = 0;
    bool operator==(const TextRange&) const = default;
};
std::vector<TextRange> wordRanges(std::string_view text);
std::vector<std::string_view> words(std::string_view text);

// --- numbers, locale-free. `parseDouble` reads a plain decimal: an optional sign, digits with an
// optional fraction ("1.5", ".5", "5."), an optional exponent; no "inf", "nan", hex or spaces.
std::optional<double> parseDouble(std::string_view text);
std::optional<int64_t> parseInt(std::string_view text);
// The shortest text that reads back as the same double ("1.5", "0.1", "1e+20").
std::string formatDouble(double value);

} // namespace base
