/*
 * Works on UTF-8 byte strings by Unicode rules: conversion, characters, normalisation, case,
 * trimming, comparison, words and numbers. Several functions try a cheap test first, such as plain
 * ASCII, and turn to ICU only when it does not settle the answer. Text bound for normalising or
 * case mapping is repaired through ValidText, and check turns ICU failures into Error. Word
 * iterators and collators hold state, so each thread works with its own clones. Trimmed text,
 * prefixes, suffixes and words are views, which last only as long as the caller's bytes.
 */
#include "base/Text.h"

#include "base/Error.h"
#include "base/TextScan.h"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <charconv>
#include <memory>

namespace base {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Moves `end` back to the start of the code point before it: in "aé", 3 becomes 1. `end` must be
// above zero, since U8_PREV reads the byte before it. An ill-formed sequence reads as U+FFFD.
UChar32 previousCodePoint(std::string_view text, size_t& end)
{
    UChar32 c;
    int32_t index = static_cast<int32_t>(end);
    U8_PREV(text.data(), 0, index, c);
    end = static_cast<size_t>(index);
    return c < 0 ? kReplacement : c;
}

// ICU calls return at once when handed a failed status, so one check can cover several calls in a
// row. Warnings pass, as U_FAILURE holds for errors only.
void check(UErrorCode status, const char* what)
{
    if (U_FAILURE(status)) {
        throw Error(std::string("ICU ") + what + ": " + u_errorName(status));
    }
}

// ICU's UTF-8 entry points pass ill-formed bytes through; repair them first so that every
// result is well-formed.
struct ValidText {
    // `view` refers to the caller's bytes when they are well-formed and to `storage` when they had
    // to be repaired. It therefore needs both the caller's text and this object alive, and a copy
    // would still point into the first object's storage.
    explicit ValidText(std::string_view text)
        : view(text)
    {
        if (!isAscii(text) && !isValidUtf8(text)) {
            storage = repairUtf8(text);
            view = storage;
        }
    }
    icu::StringPiece piece() const { return {view.data(), static_cast<int32_t>(view.size())}; }
    std::string storage;
    std::string_view view;
};

// Word iterators are costly to create: one prototype, cloned once per thread. (Characters are
// walked by TextScan.)
std::unique_ptr<icu::BreakIterator> makeWordIterator()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    check(status, "break iterator");
    return iterator;
}

// The iterator remembers its text and position. Finish one walk before calling anything on the
// same thread that sets a new text, capitalized included.
icu::BreakIterator& threadWordIterator()
{
    static const std::unique_ptr<icu::BreakIterator> prototype = makeWordIterator();
    thread_local std::unique_ptr<icu::BreakIterator> word(prototype->clone());
    return *word;
}

// The thread's word iterator over `text`; offsets it reports are byte offsets.
icu::BreakIterator& wordIteratorOver(std::string_view text)
{
    icu::BreakIterator& iterator = threadWordIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    static constexpr char kEmpty[] = "";
    // The bytes are not copied, so the iterator may be used only while `text` lives.
    utext_openUTF8(&utext, text.empty() ? kEmpty : text.data(), static_cast<int64_t>(text.size()), &status);
    iterator.setText(&utext, status); // keeps its own shallow clone
    utext_close(&utext);
    check(status, "break iterator text");
    return iterator;
}

const icu::Normalizer2& nfcNormalizer()
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance; it must not be deleted, hence the plain reference.
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    check(status, "NFC");
    return *normalizer;
}

const icu::Normalizer2& nfdNormalizer()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
    check(status, "NFD");
    return *normalizer;
}

std::string normalize(const icu::Normalizer2& normalizer, std::string_view text)
{
    ValidText valid(text);
    UErrorCode status = U_ZERO_ERROR;
    if (normalizer.isNormalizedUTF8(valid.piece(), status) && U_SUCCESS(status)) {
        return std::string(valid.view);
    }
    // The quick check may have left a failure behind, which would make the next call return
    // without doing anything.
    status = U_ZERO_ERROR;
    std::string out;
    out.reserve(valid.view.size() + 8);
    icu::StringByteSink<std::string> sink(&out);
    normalizer.normalizeUTF8(0, valid.piece(), sink, nullptr, status);
    check(status, "normalisation");
    return out;
}

enum class CaseOp { lower, upper };

// `locale` must not be null, as its first byte is read at once; the public functions replace null
// before they call this.
std::string mapCase(CaseOp op, std::string_view text, const char* locale)
{
    // The root mapping of ASCII stays in ASCII; locales such as Turkish do not.
    if (locale[0] == '\0' && isAscii(text)) {
        std::string out(text);
        for (char& c : out) {
            if (op == CaseOp::lower && c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            } else if (op == CaseOp::upper && c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        return out;
    }
    ValidText valid(text);
    std::string out;
    out.reserve(valid.view.size());
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    if (op == CaseOp::lower) {
        icu::CaseMap::utf8ToLower(locale, 0, valid.piece(), sink, nullptr, status);
    } else {
        // The result may have more characters than the input, as "ß" becomes "SS", so the space
        // reserved above is only a guess and the sink lets the string grow.
        icu::CaseMap::utf8ToUpper(locale, 0, valid.piece(), sink, nullptr, status);
    }
    check(status, "case mapping");
    return out;
}

std::unique_ptr<icu::Collator> makeStandardCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    check(status, "collator");
    collator->setStrength(icu::Collator::SECONDARY); // accents count, case does not
    // Runs of digits compare by value, so "file9" comes before "file10".
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    check(status, "collator");
    return collator;
}

// Cloned once per thread from a prototype that is set up a single time, so strength and numeric
// order are the same on every thread.
icu::Collator& threadCollator()
{
    static const std::unique_ptr<icu::Collator> prototype = makeStandardCollator();
    thread_local std::unique_ptr<icu::Collator> collator(prototype->clone());
    return *collator;
}

// Case- and accent-free form for containment: NFD without non-spacing marks, case-folded.
icu::UnicodeString searchFold(std::string_view text)
{
    ValidText valid(text);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString decomposed
        = nfdNormalizer().normalize(icu::UnicodeString::fromUTF8(valid.piece()), status);
    check(status, "normalisation");
    icu::UnicodeString out;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        // Decomposition has split "é" into "e" and U+0301; dropping the mark leaves "e".
        if (u_charType(c) != U_NON_SPACING_MARK) {
            out.append(c);
        }
        // A code point outside the BMP takes two units, so stepping by one would land inside a
        // surrogate pair.
        i += U16_LENGTH(c);
    }
    // Folding may lengthen the text: "ß" becomes "ss", so "STRASSE" is found in "Straße".
    return out.foldCase();
}

} // namespace

// --- encodings

std::u16string toUtf16(std::string_view text)
{
    std::u16string out;
    // UTF-16 needs no more units than UTF-8 needs bytes, so this is always enough.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        UChar32 c = decodeUtf8(text, i);
        if (U_IS_BMP(c)) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // U+1F600, for example, becomes the pair D83D DE00.
            out.push_back(U16_LEAD(c));
            out.push_back(U16_TRAIL(c));
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        UChar32 c;
        int32_t index = static_cast<int32_t>(i);
        U16_NEXT(text.data(), index, static_cast<int32_t>(text.size()), c);
        i = static_cast<size_t>(index);
        appendUtf8(out, static_cast<char32_t>(c)); // a lone surrogate becomes U+FFFD
    }
    return out;
}

size_t utf16Length(std::string_view text)
{
    size_t length = 0;
    for (size_t i = 0; i < text.size();) {
        // Code points outside the BMP count as two, so "a" followed by U+1F600 has length 3.
        length += U16_LENGTH(decodeUtf8(text, i));
    }
    return length;
}

bool isValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        UChar32 c;
        int32_t index = static_cast<int32_t>(i);
        U8_NEXT(text.data(), index, static_cast<int32_t>(text.size()), c);
        // U8_NEXT gives a negative value for any ill-formed sequence, including overlong forms,
        // encoded surrogates and a sequence cut off by the end of the text.
        if (c < 0) {
            return false;
        }
        i = static_cast<size_t>(index);
    }
    return true;
}

std::string repairUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        UChar32 c;
        int32_t index = static_cast<int32_t>(i);
        U8_NEXT(text.data(), index, static_cast<int32_t>(text.size()), c);
        i = static_cast<size_t>(index);
        // Each stretch that U8_NEXT rejects becomes one U+FFFD, and the rest is copied byte for
        // byte. The three bytes "a", FF, "b" become five, so the result can outgrow the input.
        if (c < 0) {
            appendUtf8(out, kReplacement);
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

std::u32string toUtf32(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        out.push_back(static_cast<char32_t>(decodeUtf8(text, i)));
    }
    return out;
}

std::string fromUtf32(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        appendUtf8(out, c);
    }
    return out;
}

std::string fromCodePoint(char32_t codePoint)
{
    std::string out;
    appendUtf8(out, codePoint);
    return out;
}

// --- characters

std::vector<std::string_view> graphemes(std::string_view text)
{
    std::vector<std::string_view> out;
    forEachCharacter(text, [&](std::string_view character) { out.push_back(character); });
    return out;
}

size_t graphemeCount(std::string_view text)
{
    size_t count = 0;
    forEachCharacter(text, [&](std::string_view) { ++count; });
    return count;
}

// Goes from the cheapest answer to the dearest: the byte length, a full count of a short text, a
// look at a window at the front, and last an ICU walk that stops early.
bool hasMoreCharactersThan(std::string_view text, size_t count)
{
    // A character takes at least one byte.
    if (text.size() <= count)
        return false;
    // A simple character takes at most four bytes, so a simple window of 4 × (count + 2) bytes
    // holds count + 2 characters, of which only the last may go on past the window.
    std::string_view window = text.substr(0, 4 * (count + 2));
    // The whole text fits in the window, so a full count is bounded: for a count of 10, at most 48
    // bytes are read.
    if (window.size() == text.size())
        return graphemeCount(text) > count;
    if (isSimpleText(window))
        return true;
    // ICU reads the text as it walks, so stopping at the limit leaves the rest unread.
    struct Walk {
        size_t taken;
        size_t count;
    } walk{0, count};
    detail::walkCharacterBreaks(
        text, false,
        [](void* context, size_t, size_t) {
            auto& w = *static_cast<Walk*>(context);
            // Goes on while the limit is not passed. With a count of 2, the first two characters
            // continue and the third stops the walk with `taken` at 3, which is above 2.
            return ++w.taken <= w.count;
        },
        &walk);
    return walk.taken > count;
}

std::string_view graphemePrefix(std::string_view text, size_t count)
{
    size_t end = 0;
    size_t taken = 0;
    forEachCharacter(text, [&](std::string_view character) {
        // `end` moves only while fewer than `count` characters are taken, so a count of 0 gives an
        // empty prefix and a count beyond the text gives all of it.
        if (taken == count) {
            return false;
        }
        ++taken;
        // The character is a view into `text`, so the pointer difference is a byte offset.
        end = static_cast<size_t>(character.data() + character.size() - text.data());
        return true;
    });
    return text.substr(0, end);
}

std::string_view graphemeSuffix(std::string_view text, size_t count)
{
    // Starting at the end makes a count of 0, or an empty text, give an empty suffix.
    size_t start = text.size();
    size_t taken = 0;
    forEachCharacterReversed(text, [&](std::string_view character) {
        if (taken == count) {
            return false;
        }
        ++taken;
        start = static_cast<size_t>(character.data() - text.data());
        return true;
    });
    return text.substr(start);
}

// --- normalisation and equality

std::string nfc(std::string_view text)
{
    if (isSimpleText(text)) {
        return std::string(text);
    }
    return normalize(nfcNormalizer(), text);
}

std::string nfd(std::string_view text)
{
    // Only ASCII can take this shortcut, not all simple text as in nfc: text already in NFC may
    // still decompose, as "é" does.
    if (isAscii(text)) {
        return std::string(text);
    }
    return normalize(nfdNormalizer(), text);
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    if (a == b) {
        return true;
    }
    // NFC is unique: two different texts already in NFC are not equivalent.
    if (isSimpleText(a) && isSimpleText(b)) {
        return false;
    }
    const icu::Normalizer2& normalizer = nfcNormalizer();
    ValidText validA(a);
    ValidText validB(b);
    UErrorCode status = U_ZERO_ERROR;
    // When both texts are already in NFC, comparing bytes settles it without building new strings.
    // If either is not, or the test itself fails, both are normalised below, where U+00E9 and "e"
    // with U+0301 come out equal.
    if (normalizer.isNormalizedUTF8(validA.piece(), status)
        && normalizer.isNormalizedUTF8(validB.piece(), status) && U_SUCCESS(status)) {
        return validA.view == validB.view;
    }
    return nfc(validA.view) == nfc(validB.view);
}

// --- properties

char32_t firstCodePoint(std::string_view text)
{
    // An empty text and one that begins with U+0000 both give 0, which is why the tests below
    // check for empty first.
    if (text.empty()) {
        return 0;
    }
    size_t i = 0;
    return decodeUtf8(text, i);
}

// Only the first code point decides, so "e" followed by a combining accent is still a letter.
bool isLetter(std::string_view character)
{
    return !character.empty() && isLetterScalar(firstCodePoint(character));
}

bool isNumber(std::string_view character)
{
    return !character.empty() && isNumberScalar(firstCodePoint(character));
}

bool isWhitespace(std::string_view character)
{
    return !character.empty() && isWhitespaceScalar(firstCodePoint(character));
}

// Upper-case: a single code point with the Uppercase property, or a character that upper-casing
// leaves unchanged and lower-casing changes. Lower-case likewise. A single code point with the
// opposite property, or any ASCII one, settles it without mapping case.
bool isUppercase(std::string_view character)
{
    if (std::optional<char32_t> single = singleScalar(character)) {
        if (isUppercaseScalar(*single)) {
            return true;
        }
        if (isLowercaseScalar(*single) || *single < 0x80) {
            return false;
        }
    }
    // "E" with a combining accent is not a single code point and is decided here: upper-casing
    // keeps it and lower-casing changes it. The second comparison rules out characters without
    // case, which neither mapping changes, and a title-case letter such as "ǅ" fails the first.
    return !character.empty() && uppercased(character) == character && lowercased(character) != character;
}

bool isLowercase(std::string_view character)
{
    if (std::optional<char32_t> single = singleScalar(character)) {
        if (isLowercaseScalar(*single)) {
            return true;
        }
        if (isUppercaseScalar(*single) || *single < 0x80) {
            return false;
        }
    }
    return !character.empty() && lowercased(character) == character && uppercased(character) != character;
}

// --- case

std::string lowercased(std::string_view text) { return mapCase(CaseOp::lower, text, ""); }

std::string uppercased(std::string_view text) { return mapCase(CaseOp::upper, text, ""); }

std::string lowercased(std::string_view text, const char* locale)
{
    return mapCase(CaseOp::lower, text, locale ? locale : "");
}

std::string uppercased(std::string_view text, const char* locale)
{
    return mapCase(CaseOp::upper, text, locale ? locale : "");
}

// Raises the start of each word and lowers the rest, so "hELLO wORLD" becomes "Hello World". A
// null locale means the root rules.
std::string capitalized(std::string_view text, const char* locale)
{
    ValidText valid(text);
    std::string out;
    out.reserve(valid.view.size());
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    // The word iterator is re-targeted by ICU itself.
    icu::CaseMap::utf8ToTitle(
        locale ? locale : "", 0, &threadWordIterator(), valid.piece(), sink, nullptr, status);
    check(status, "title case");
    return out;
}

// --- blank and trimming

bool isBlank(std::string_view text) { return trimmed(text).empty(); }

std::string_view trimmed(std::string_view text)
{
    size_t start = 0;
    while (start < text.size()) {
        // Decoding advances a copy, so `start` stays on the first character that is not white
        // space.
        size_t next = start;
        if (!isWhitespaceScalar(decodeUtf8(text, next))) {
            break;
        }
        start = next;
    }
    size_t end = text.size();
    // Stopping at `start` keeps `end` above zero for previousCodePoint. When all is white space,
    // `start` is already at the end, this loop does not run and the result is empty.
    while (end > start) {
        size_t previous = end;
        if (!isWhitespaceScalar(previousCodePoint(text, previous))) {
            break;
        }
        end = previous;
    }
    return text.substr(start, end - start);
}

// --- comparison

int localizedStandardCompare(std::string_view a, std::string_view b)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result
        = threadCollator().compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
            icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    check(status, "collation");
    // Zero means equal in this order, not the same bytes: "Resume" and "resume" give 0, while
    // "résumé" differs from both.
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

bool localizedStandardContains(std::string_view text, std::string_view query)
{
    if (query.empty()) {
        return false;
    }
    icu::UnicodeString needle = searchFold(query);
    // A query made of combining marks alone folds to nothing and counts as not found. Otherwise
    // both sides are folded alike, so "cafe" is found in "CAFÉ".
    return !needle.isEmpty() && searchFold(text).indexOf(needle) >= 0;
}

// --- words

std::vector<TextRange> wordRanges(std::string_view text)
{
    std::vector<TextRange> out;
    if (text.empty()) {
        return out;
    }
    icu::BreakIterator& iterator = wordIteratorOver(text);
    int32_t start = iterator.first();
    // `start` must take the old `end` before the iterator moves on, since each segment begins
    // where the last one stopped.
    for (int32_t end = iterator.next(); end != icu::BreakIterator::DONE; start = end, end = iterator.next()) {
        // The status describes the segment that ends at the current break, and spaces and
        // punctuation fall below this limit. "Hi, Bob" has breaks at 2, 3, 4 and 7 and yields the
        // ranges 0 with length 2 and 4 with length 3.
        if (iterator.getRuleStatus() >= UBRK_WORD_NONE_LIMIT) {
            out.push_back({static_cast<size_t>(start), static_cast<size_t>(end - start)});
        }
    }
    return out;
}

std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    for (const TextRange& range : wordRanges(text)) {
        out.push_back(text.substr(range.offset, range.length));
    }
    return out;
}

// --- numbers

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of a run of ASCII digits starting at `i`.
size_t digitRun(std::string_view text, size_t i)
{
    size_t start = i;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
    }
    return i - start;
}

} // namespace

std::optional<double> parseDouble(std::string_view text)
{
    // from_chars would also take "inf", "nan" and hex-free forms we do not want; check the
    // grammar first, then let it convert. It does not take a leading '+'.
    std::string_view body = text;
    // From here `i` marks how much of the text fits the grammar. For "-12.5e3" it goes from 1 to 3
    // after the integer digits, 5 after the fraction and 7 after the exponent, which is the full
    // length, so the text is accepted as -12500.
    size_t i = !body.empty() && (body[0] == '+' || body[0] == '-') ? 1 : 0;
    size_t integerDigits = digitRun(body, i);
    i += integerDigits;
    size_t fractionDigits = 0;
    if (i < body.size() && body[i] == '.') {
        fractionDigits = digitRun(body, i + 1);
        i += 1 + fractionDigits;
    }
    // Digits on one side of the point are enough: "5." and ".5" pass, while "." and a lone sign do
    // not.
    if (integerDigits == 0 && fractionDigits == 0) {
        return std::nullopt;
    }
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        size_t j = i + 1;
        if (j < body.size() && (body[j] == '+' || body[j] == '-')) {
            ++j;
        }
        size_t exponentDigits = digitRun(body, j);
        // An "e" must be followed by digits, so "1e" and "1e+" are refused rather than read as 1.
        if (exponentDigits == 0) {
            return std::nullopt;
        }
        i = j + exponentDigits;
    }
    if (i != body.size()) {
        return std::nullopt;
    }
    // The grammar has already required a digit or point after the sign, so removing the plus
    // cannot expose a second sign.
    if (body[0] == '+') {
        body.remove_prefix(1);
    }
    double value = 0;
    auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    // Out of range (overflow to infinity or underflow) is not a number we can hold as written.
    if (error != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int64_t> parseInt(std::string_view text)
{
    std::string_view body = text;
    size_t digitsAt = !body.empty() && (body[0] == '+' || body[0] == '-') ? 1 : 0;
    // Refuses an empty text, a lone sign and anything but digits after the sign, white space
    // included.
    if (digitsAt >= body.size() || digitRun(body, digitsAt) != body.size() - digitsAt) {
        return std::nullopt;
    }
    if (body[0] == '+') {
        body.remove_prefix(1);
    }
    int64_t value = 0;
    auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
    // The digits are known to be good, so this catches values beyond 64 bits: 9223372036854775808
    // gives none, while the same number with a minus sign still fits.
    if (error != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    return value;
}

std::string formatDouble(double value)
{
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same value, so
    // 0.1 gives "0.1". An infinity gives "inf", which parseDouble does not accept.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

} // namespace base
