#include "base/Text.h"
#include "base/TextScan.h"

#include <gtest/gtest.h>

TEST(TextScan, CharactersAreGraphemeClustersOnBothPaths)
{
    const struct {
        const char* text;
        std::vector<std::string_view> characters;
    } cases[] = {
        {"abc", {"a", "b", "c"}},
        {"при вет", {"п", "р", "и", " ", "в", "е", "т"}},
        {"e\u0301x", {"e\u0301", "x"}},
        {"a\r\nb", {"a", "\r\n", "b"}},
        {"\U0001F44D\U0001F3FDz", {"\U0001F44D\U0001F3FD", "z"}},
        {"\U0001F1F7\U0001F1FA", {"\U0001F1F7\U0001F1FA"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::characters(c.text), c.characters) << c.text;
        EXPECT_EQ(base::characterCount(c.text), c.characters.size()) << c.text;
    }
}

TEST(TextScan, ForEachCharacterStopsWhenAsked)
{
    int seen = 0;
    base::forEachCharacter("abcdef", [&](std::string_view) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

TEST(TextScan, DecodesAndRepairsUtf8)
{
    std::string_view text("a\xC3\xA9\xFF\xE2\x82", 6);
    size_t offset = 0;
    EXPECT_EQ(base::decodeUtf8(text, offset), U'a');
    EXPECT_EQ(base::decodeUtf8(text, offset), U'é');
    EXPECT_EQ(base::decodeUtf8(text, offset), 0xFFFDu);
    EXPECT_EQ(base::decodeUtf8(text, offset), 0xFFFDu); // cut short
    std::string out;
    base::appendUtf8(out, U'€');
    base::appendUtf8(out, 0x1F600);
    EXPECT_EQ(out, "€\U0001F600");
}

TEST(TextScan, Properties)
{
    EXPECT_TRUE(base::characterIsLetter("ж"));
    EXPECT_TRUE(base::characterIsLetter("e\u0301"));
    EXPECT_FALSE(base::characterIsLetter("-"));
    EXPECT_TRUE(base::characterIsNumber("٣"));
    EXPECT_TRUE(base::characterIsNumber("½"));
    EXPECT_TRUE(base::characterIsWhitespace("\u00A0"));
    EXPECT_TRUE(base::characterIsWhitespace("\u2028"));
    EXPECT_FALSE(base::characterIsWhitespace(""));
}

TEST(TextScan, CaseMappingIsTheFullLocaleFreeOne)
{
    const std::pair<const char*, const char*> lower[] = {
        {"ПРИВЕТ Hello", "привет hello"},
        {"\u0130", "i\u0307"},
        {"ΟΔΟΣ", "οδος"},
        {"Ё", "ё"},
    };
    for (const auto& [text, result] : lower)
        EXPECT_EQ(base::lowercaseText(text), result) << text;
    EXPECT_EQ(base::uppercaseText("straße"), "STRASSE");
    EXPECT_EQ(base::uppercaseText("ё"), "Ё");
}

TEST(TextScan, Nfc)
{
    EXPECT_EQ(base::nfcText("e\u0301"), "é");
    EXPECT_EQ(base::nfcText("е\u0308"), "ё");
    EXPECT_EQ(base::nfcText("plain"), "plain");
    EXPECT_EQ(base::nfcText("\u212B"), "\u00C5"); // a singleton
}

// The fast path trusts that every "simple" code point is a character of its own and its own NFC
// form; check that claim against ICU for all of them.
TEST(TextScan, SimpleScalarsAreSingleCharactersInNfc)
{
    for (char32_t c = 1; c < 0x2200; ++c) {
        if (!base::isSimpleScalar(c))
            continue;
        std::string one;
        base::appendUtf8(one, c);
        std::string text = "a" + one + one + "\u0436" + one;
        EXPECT_EQ(base::characterBoundaries(text).size(), 6u) << std::hex << static_cast<uint32_t>(c);
        EXPECT_EQ(base::nfc(one), one) << std::hex << static_cast<uint32_t>(c);
    }
}
