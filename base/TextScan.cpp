/*
 * Decodes, encodes and classifies single code points through ICU, and finds character boundaries
 * in text that the header's byte-wise walk cannot split. That walk puts non-ASCII text through
 * isSimpleBeyondAscii, and a false answer sends it to walkCharacterBreaks. There a break iterator
 * kept per thread is pointed at the text, and a thread-local depth counter shows whether an outer
 * walk is already using it.
 */
#include "base/TextScan.h"

#include "base/Error.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>

namespace base {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

std::unique_ptr<icu::BreakIterator> makeCharacterIterator()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        throw Error(std::string("ICU character break iterator: ") + u_errorName(status));
    return iterator;
}

// Creating an iterator is costly: one prototype, cloned once per thread. A walk started from
// inside another walk's callback gets a clone of its own, so that it cannot move the outer one.
thread_local int walkDepth = 0;

std::unique_ptr<icu::BreakIterator> cloneCharacterIterator()
{
    // Initialised once even when several threads arrive together; if creation throws, the next
    // call tries again.
    static const std::unique_ptr<icu::BreakIterator> prototype = makeCharacterIterator();
    return std::unique_ptr<icu::BreakIterator>(prototype->clone());
}

icu::BreakIterator& threadCharacterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = cloneCharacterIterator();
    return *iterator;
}

struct DepthGuard {
    DepthGuard() { ++walkDepth; }
    ~DepthGuard() { --walkDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// Ranges without combining marks (U+0300.., U+0483..U+0489), joiners, Hangul, emoji modifiers
// or NFC singletons. CR is simple except that CR LF is one character. Cyrillic is tested first:
// it is what the switcher sees besides ASCII.
inline bool isSimpleOrCarriageReturn(UChar32 c)
{
    // U+0401 passes here; U+0301, a combining accent, lies in the gap between 0x300 and 0x400 and
    // fails.
    if (c < 0x530)
        return c < 0x300 || (c >= 0x400 && (c < 0x483 || c > 0x489));
    if (c < 0x2010)
        return false;
    return c <= 0x2027 || (c >= 0x2030 && c <= 0x205E) || (c >= 0x20A0 && c <= 0x20C0) || c == 0x2116
        || c == 0x2122;
}

} // namespace

char32_t detail::decodeUtf8Sequence(std::string_view text, size_t& offset)
{
    UChar32 c;
    auto index = static_cast<int32_t>(offset);
    // An ill-formed sequence gives a negative `c` but still advances `index`, so a caller's loop
    // always moves on. The index is an int32_t, so `text` must be shorter than 2 GiB.
    U8_NEXT(text.data(), index, static_cast<int32_t>(text.size()), c);
    offset = static_cast<size_t>(index);
    return c < 0 ? kReplacementCharacter : static_cast<char32_t>(c);
}

void appendUtf8(std::string& out, char32_t codePoint)
{
    auto c = static_cast<UChar32>(codePoint);
    // Must come before the append, because the unsafe macro checks nothing. 0xD800 is written as
    // the bytes EF BF BD.
    if (codePoint > 0x10FFFF || U_IS_SURROGATE(c))
        c = kReplacementCharacter;
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, c);
    out.append(buffer, static_cast<size_t>(length));
}

std::optional<char32_t> singleScalar(std::string_view character)
{
    if (character.empty())
        return std::nullopt;
    size_t offset = 0;
    char32_t c = decodeUtf8(character, offset);
    // Bytes left over mean a second code point: U+00E9 alone ends at offset 2 of 2 and is
    // returned, while "e" plus U+0301 stops at 1 of 3. A single ill-formed sequence still returns
    // U+FFFD.
    if (offset != character.size())
        return std::nullopt;
    return c;
}

bool isSimpleScalar(char32_t c) { return c != U'\r' && isSimpleOrCarriageReturn(static_cast<UChar32>(c)); }

bool detail::isSimpleBeyondAscii(std::string_view text)
{
    auto size = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < size;) {
        UChar32 c;
        U8_NEXT(text.data(), i, size, c);
        // Ill-formed text is refused too: the byte-wise walk takes lengths from lead bytes, which
        // only holds for valid UTF-8.
        if (c < 0 || !isSimpleOrCarriageReturn(c))
            return false;
    }
    return true;
}

void detail::walkCharacterBreaks(std::string_view text, bool reversed, CharacterStep step, void* context)
{
    if (text.empty())
        return;
    std::unique_ptr<icu::BreakIterator> nested;
    if (walkDepth > 0)
        nested = cloneCharacterIterator();
    // Raised only after the `nested` choice above, or the outermost walk would count itself and
    // clone needlessly. The destructor lowers it on early returns and when `step` throws.
    DepthGuard guard;
    icu::BreakIterator& iterator = nested ? *nested : threadCharacterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
    iterator.setText(&utext, status); // keeps its own shallow clone
    utext_close(&utext);
    // One check covers both calls, since ICU functions do nothing when handed a failed status.
    if (U_FAILURE(status))
        throw Error(std::string("ICU character break text: ") + u_errorName(status));
    // Boundaries in a UTF-8 UText are byte offsets, so they can slice `text` directly: "e",
    // U+0301, "x" gives (0, 3) and then (3, 4), or the same pairs in the opposite order when
    // reversed.
    if (!reversed) {
        int32_t start = iterator.first();
        for (int32_t end = iterator.next(); end != icu::BreakIterator::DONE;
             start = end, end = iterator.next())
            if (!step(context, static_cast<size_t>(start), static_cast<size_t>(end)))
                return;
    } else {
        int32_t end = iterator.last();
        for (int32_t start = iterator.previous(); start != icu::BreakIterator::DONE;
             end = start, start = iterator.previous())
            if (!step(context, static_cast<size_t>(start), static_cast<size_t>(end)))
                return;
    }
}

bool isLetterScalar(char32_t c)
{
    // Setting bit 0x20 folds upper case onto lower: 'A' 0x41 becomes 0x61, while '@' becomes 0x60
    // and '[' becomes 0x7B, both just outside the range.
    if (c < 0x80)
        return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool isNumberScalar(char32_t c)
{
    if (c < 0x80)
        return c >= '0' && c <= '9';
    // Wider than decimal digits: U+00BD (one half) counts here but not in isWordScalar.
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isWhitespaceScalar(char32_t c)
{
    if (c < 0x80)
        return c == ' ' || (c >= 0x09 && c <= 0x0D);
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool isUppercaseScalar(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE); }

bool isLowercaseScalar(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE); }

bool isSpaceSeparatorScalar(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

bool isWordScalar(char32_t c)
{
    if (c < 0x80)
        return isLetterScalar(c) || (c >= '0' && c <= '9') || c == '_';
    // The joiners are format characters, which the category switch below would reject.
    if (c == 0x200C || c == 0x200D || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC))
        return true;
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
        return true;
    default:
        return false;
    }
}

} // namespace base
