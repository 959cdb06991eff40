#include "base/TextScan.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <memory>

namespace base {

char32_t decodeUtf8(std::string_view text, size_t& offset)
{
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b0 = byte(offset);
    if (b0 < 0x80) {
        ++offset;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ++offset;
        return 0xFFFD;
    }
    if (offset + extra >= text.size()) {
        ++offset;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char b = byte(offset + i);
        if ((b & 0xC0) != 0x80) {
            ++offset;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++offset;
        return 0xFFFD;
    }
    offset += extra + 1;
    return cp;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isSimpleScalar(char32_t c)
{
    // Ranges without combining marks, joiners, Hangul, emoji modifiers or NFC singletons; CR is
    // left out because CR LF is one character.
    if (c < 0x300)
        return c != U'\r' && c != 0xFFFD;
    if (c >= 0x400 && c <= 0x482)
        return true;
    if (c >= 0x48A && c <= 0x52F)
        return true;
    if (c >= 0x2010 && c <= 0x2027)
        return true;
    if (c >= 0x2030 && c <= 0x205E)
        return true;
    if (c >= 0x20A0 && c <= 0x20C0)
        return true;
    return c == 0x2116 || c == 0x2122;
}

std::vector<size_t> characterBoundaries(std::string_view text)
{
    std::vector<size_t> bounds;
    if (text.empty()) {
        bounds.push_back(0);
        return bounds;
    }
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status) || !iterator) {
        // One code point per character rather than nothing at all.
        size_t offset = 0;
        while (offset < text.size()) {
            bounds.push_back(offset);
            decodeUtf8(text, offset);
        }
        bounds.push_back(text.size());
        if (ut)
            utext_close(ut);
        return bounds;
    }
    iterator->setText(ut, status);
    for (int32_t p = iterator->first(); p != icu::BreakIterator::DONE; p = iterator->next())
        bounds.push_back(static_cast<size_t>(p));
    utext_close(ut);
    if (bounds.empty() || bounds.back() != text.size())
        bounds.push_back(text.size());
    return bounds;
}

size_t characterCount(std::string_view text)
{
    size_t count = 0;
    forEachCharacter(text, [&](std::string_view) { ++count; });
    return count;
}

std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> out;
    forEachCharacter(text, [&](std::string_view c) { out.push_back(c); });
    return out;
}

bool isLetterScalar(char32_t c)
{
    if (c < 0x80)
        return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool isNumberScalar(char32_t c)
{
    if (c < 0x80)
        return c >= '0' && c <= '9';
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

char32_t firstScalar(std::string_view text)
{
    if (text.empty())
        return 0;
    size_t offset = 0;
    return decodeUtf8(text, offset);
}

bool characterIsLetter(std::string_view character)
{
    return !character.empty() && isLetterScalar(firstScalar(character));
}
bool characterIsNumber(std::string_view character)
{
    return !character.empty() && isNumberScalar(firstScalar(character));
}
bool characterIsWhitespace(std::string_view character)
{
    return !character.empty() && isWhitespaceScalar(firstScalar(character));
}

namespace {

enum class CaseDirection { lower, upper };

std::string icuCase(std::string_view text, CaseDirection direction)
{
    icu::UnicodeString s
        = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (direction == CaseDirection::lower)
        s.toLower(icu::Locale::getRoot());
    else
        s.toUpper(icu::Locale::getRoot());
    std::string out;
    s.toUTF8String(out);
    return out;
}

} // namespace

void appendLowercase(std::string& out, std::string_view text)
{
    // Simple and full lower-case mappings differ only for U+0130 and the context of final sigma.
    size_t offset = 0;
    bool simple = true;
    while (offset < text.size()) {
        char32_t c = decodeUtf8(text, offset);
        if (c == 0x130 || c == 0x3A3 || c == 0xFFFD) {
            simple = false;
            break;
        }
    }
    if (!simple) {
        out += icuCase(text, CaseDirection::lower);
        return;
    }
    offset = 0;
    while (offset < text.size()) {
        char32_t c = decodeUtf8(text, offset);
        if (c < 0x80) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
            continue;
        }
        appendUtf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    }
}

std::string lowercaseText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    appendLowercase(out, text);
    return out;
}

std::string uppercaseText(std::string_view text) { return icuCase(text, CaseDirection::upper); }

std::string nfcText(std::string_view text)
{
    size_t offset = 0;
    bool simple = true;
    while (offset < text.size()) {
        if (!isSimpleScalar(decodeUtf8(text, offset))) {
            simple = false;
            break;
        }
    }
    if (simple)
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    icu::UnicodeString s
        = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString normal = nfc->normalize(s, status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string out;
    normal.toUTF8String(out);
    return out;
}

} // namespace base
