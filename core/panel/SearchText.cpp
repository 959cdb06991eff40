#include "core/panel/SearchText.h"

#include "base/Error.h"
#include "base/Text.h"
#include "base/TextScan.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <array>
#include <memory>
#include <optional>

namespace lexora::SearchText {

namespace {

// The lower case of a code point of the common scripts (ASCII, Latin-1, basic Cyrillic), whose
// full lower-case mapping is one code point with no context and which are their own NFC form;
// nullopt for any other code point.
constexpr std::optional<char32_t> commonLowercase(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    if (c >= 0x80 && c <= 0xFF)
        return c >= 0xC0 && c <= 0xDE && c != 0xD7 ? c + 0x20 : c;
    if (c >= 0x400 && c <= 0x45F) {
        if (c <= 0x40F)
            return c + 0x50;
        return c <= 0x42F ? c + 0x20 : c;
    }
    // General punctuation and the numero sign have no case.
    if ((c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || c == 0x2116)
        return c;
    return std::nullopt;
}

// The same for the two-byte code points (U+0080 to U+07FF), looked up at every character of a
// fold: 0 where there is none.
constexpr auto kTwoByteLowercase = [] {
    std::array<char16_t, 0x800> table {};
    for (char32_t c = 0x80; c < 0x800; ++c)
        if (auto lower = commonLowercase(c))
            table[c] = static_cast<char16_t>(*lower);
    return table;
}();

// Whether the code points on both sides of `offset` each stand alone as a character.
bool simpleAround(std::string_view text, size_t offset)
{
    size_t before = offset - 1;
    while (before > 0 && (static_cast<unsigned char>(text[before]) & 0xC0) == 0x80)
        --before;
    size_t at = before;
    char32_t previous = base::decodeUtf8(text, at);
    at = offset;
    char32_t next = base::decodeUtf8(text, at);
    return base::isSimpleScalar(previous) && base::isSimpleScalar(next);
}

icu::BreakIterator& characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            throw base::Error(std::string("ICU character break iterator: ") + u_errorName(status));
        return made;
    }();
    return *iterator;
}

// The character boundaries of one text. ICU decides each from the characters around it, so a
// check costs the same anywhere in a long text; the iterator is set up only when a check needs it.
class Boundaries {
public:
    explicit Boundaries(std::string_view text)
        : text_(text)
    {
    }
    ~Boundaries()
    {
        if (holder == this)
            holder = nullptr;
    }
    Boundaries(const Boundaries&) = delete;
    Boundaries& operator=(const Boundaries&) = delete;

    bool at(size_t offset)
    {
        if (offset == 0 || offset >= text_.size() || simpleAround(text_, offset))
            return true;
        icu::BreakIterator& iterator = characterIterator();
        if (holder != this) {
            UErrorCode status = U_ZERO_ERROR;
            UText utext = UTEXT_INITIALIZER;
            utext_openUTF8(&utext, text_.data(), static_cast<int64_t>(text_.size()), &status);
            iterator.setText(&utext, status); // keeps its own shallow clone
            utext_close(&utext);
            if (U_FAILURE(status))
                throw base::Error(std::string("ICU character break text: ") + u_errorName(status));
            holder = this;
        }
        return iterator.isBoundary(static_cast<int32_t>(offset));
    }

    bool holds(std::string_view part, size_t offset)
    {
        // The end first: a part that is the start of longer characters fails there.
        return offset + part.size() <= text_.size() && text_.compare(offset, part.size(), part) == 0
            && at(offset + part.size()) && at(offset);
    }

private:
    // The one whose text the thread's iterator holds.
    static thread_local Boundaries* holder;

    std::string_view text_;
};

thread_local Boundaries* Boundaries::holder = nullptr;

} // namespace

std::string folded(std::string_view text)
{
    std::string out;
    foldInto(out, text);
    return out;
}

void foldInto(std::string& out, std::string_view text)
{
    // Panel titles are almost always in the common scripts: those fold here, without ICU, each
    // character in place into as many bytes as it had. Plain locals keep the loop in registers.
    out.assign(text);
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    const size_t size = out.size();
    for (size_t at = 0; at < size;) {
        unsigned char lead = bytes[at];
        if (lead < 0x80) {
            bytes[at++] = lead >= 'A' && lead <= 'Z' ? lead + 0x20 : lead;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF && at + 1 < size && (bytes[at + 1] & 0xC0) == 0x80) {
            // Two bytes: Latin-1 and Cyrillic, whose lower cases take two bytes as well.
            char16_t lower = kTwoByteLowercase[((lead & 0x1F) << 6) | (bytes[at + 1] & 0x3F)];
            if (lower == 0) {
                out = base::nfc(base::lowercased(text));
                return;
            }
            bytes[at] = static_cast<unsigned char>(0xC0 | (lower >> 6));
            bytes[at + 1] = static_cast<unsigned char>(0x80 | (lower & 0x3F));
            at += 2;
            continue;
        }
        char32_t c = base::decodeUtf8(out, at);
        auto lower = commonLowercase(c);
        // The rest of the common set has no case.
        if (!lower || *lower != c) {
            out = base::nfc(base::lowercased(text));
            return;
        }
    }
}

bool isCharacterBoundary(std::string_view text, size_t offset) { return Boundaries(text).at(offset); }

bool hasAt(std::string_view text, std::string_view part, size_t offset)
{
    return Boundaries(text).holds(part, offset);
}

bool startsWith(std::string_view text, std::string_view part) { return hasAt(text, part, 0); }

bool contains(std::string_view text, std::string_view part)
{
    if (part.empty())
        return true;
    Boundaries boundaries(text);
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        if (boundaries.holds(part, at))
            return true;
    return false;
}

} // namespace lexora::SearchText
