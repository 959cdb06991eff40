/*
 * Checks the UTF-8 scanning layer: walking user-perceived characters in both directions, coding
 * single code points, and the shortcut for simple text. The walks hand each character to a
 * callback, which may return nothing, or a bool that says whether to go on. Where the shortcut's
 * claim is tested, the expected answers come straight from ICU through two helpers, so the code is
 * not measured against itself.
 */
#include "base/TextScan.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/utext.h>

#include <memory>

namespace {

// ICU's own answers, without any of our fast paths.
size_t icuCharacterCount(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    iterator->setText(utext, status);
    size_t count = 0;
    iterator->first();
    // Each call moves to the next boundary, so the calls before DONE equal the number of
    // characters, and empty text gives 0.
    while (iterator->next() != icu::BreakIterator::DONE)
        ++count;
    utext_close(utext);
    EXPECT_TRUE(U_SUCCESS(status));
    return count;
}

std::string icuNfc(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::string out;
    icu::StringByteSink<std::string> sink(&out);
    icu::Normalizer2::getNFCInstance(status)->normalizeUTF8(0, text, sink, nullptr, status);
    EXPECT_TRUE(U_SUCCESS(status));
    return out;
}

std::vector<std::string> walked(std::string_view text, bool reversed)
{
    std::vector<std::string> out;
    // Returns nothing, so the walk runs to the end of the text.
    auto collect = [&](std::string_view c) { out.emplace_back(c); };
    if (reversed)
        base::forEachCharacterReversed(text, collect);
    else
        base::forEachCharacter(text, collect);
    return out;
}

} // namespace

TEST(TextScan, WalksCharactersBothWaysOnBothPaths)
{
    const struct {
        const char* text;
        std::vector<std::string> characters;
    } cases[] = {
        {"ab\r\n", {"a", "b", "\r\n"}},
        {"\r\r\nж\n\r", {"\r", "\r\n", "ж", "\n", "\r"}},
        {"e\u0301x", {"e\u0301", "x"}},
        {"\U0001F44D\U0001F3FDz", {"\U0001F44D\U0001F3FD", "z"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(walked(c.text, false), c.characters);
        std::vector<std::string> backwards(c.characters.rbegin(), c.characters.rend());
        // Walking backwards has to find the same boundaries: "\r\n" must come out whole, though
        // its newline is met first.
        EXPECT_EQ(walked(c.text, true), backwards);
    }
}

TEST(TextScan, ForEachCharacterStopsWhenAsked)
{
    for (const char* text : {"abcdef", "e\u0301e\u0301e\u0301e\u0301"}) {
        SCOPED_TRACE(text);
        int seen = 0;
        // The callback returns false on its second call, and that character still counts as seen.
        base::forEachCharacter(text, [&](std::string_view) { return ++seen < 2; });
        EXPECT_EQ(seen, 2);
        seen = 0;
        base::forEachCharacterReversed(text, [&](std::string_view) { return ++seen < 3; });
        EXPECT_EQ(seen, 3);
    }
}

// A callback that walks other text through ICU must not move the walk it runs in.
TEST(TextScan, WalksNestInsideEachOther)
{
    std::vector<std::string> outer;
    size_t inner = 0;
    base::forEachCharacter("e\u0301\U0001F1F7\U0001F1FAx", [&](std::string_view c) {
        outer.emplace_back(c);
        // Two characters are counted for each of the three outer ones, which makes the 6 expected
        // below.
        inner += base::graphemeCount("a\u0301\u0301b\u0308");
    });
    EXPECT_EQ(outer, (std::vector<std::string>{"e\u0301", "\U0001F1F7\U0001F1FA", "x"}));
    EXPECT_EQ(inner, 6u);
}

TEST(TextScan, DecodesAndRepairsUtf8)
{
    // The six bytes are "a", the two of "é", a stray FF, and a three-byte sequence without its
    // last byte. The offset moves to 1, 3, 4 and then 6, so the cut sequence is consumed in one
    // step.
    std::string_view text("a\xC3\xA9\xFF\xE2\x82", 6);
    size_t offset = 0;
    EXPECT_EQ(base::decodeUtf8(text, offset), U'a');
    EXPECT_EQ(base::decodeUtf8(text, offset), U'é');
    EXPECT_EQ(base::decodeUtf8(text, offset), 0xFFFDu);
    EXPECT_EQ(base::decodeUtf8(text, offset), 0xFFFDu); // cut short
    EXPECT_EQ(offset, text.size());
    std::string out;
    base::appendUtf8(out, U'€');
    base::appendUtf8(out, 0x1F600);
    base::appendUtf8(out, 0xD800); // a surrogate is no code point of its own
    EXPECT_EQ(out, "€\U0001F600\uFFFD");

    EXPECT_EQ(base::singleScalar("ж"), U'ж');
    EXPECT_EQ(base::singleScalar("e\u0301"), std::nullopt);
    EXPECT_EQ(base::singleScalar(""), std::nullopt);
}

// The fast path trusts that every "simple" code point is a character of its own and its own NFC
// form; check that claim against ICU for all of them.
TEST(TextScan, SimpleScalarsAreSingleCharactersInNfc)
{
    for (char32_t c = 1; c < 0x2200; ++c) {
        if (!base::isSimpleScalar(c))
            continue;
        std::string one = base::fromCodePoint(c);
        // Sets the code point beside a Latin letter, itself and a Cyrillic letter; if it joined
        // with any neighbour, the count would fall below 5.
        std::string text = "a" + one + one + "\u0436" + one;
        ASSERT_TRUE(base::isSimpleText(text));
        EXPECT_EQ(icuCharacterCount(text), 5u) << std::hex << static_cast<uint32_t>(c);
        EXPECT_EQ(base::graphemeCount(text), 5u) << std::hex << static_cast<uint32_t>(c);
        EXPECT_EQ(icuNfc(text), text) << std::hex << static_cast<uint32_t>(c);
    }
    EXPECT_FALSE(base::isSimpleText("a\xFF"));
    // Bad bytes decode to U+FFFD, and that value is not simple even when it is properly encoded.
    EXPECT_FALSE(base::isSimpleText("\uFFFD"));
    // A line break of two code points is one character, yet the text counts as simple, so the fast
    // path has to pair them itself.
    EXPECT_TRUE(base::isSimpleText("a\r\n"));
}
