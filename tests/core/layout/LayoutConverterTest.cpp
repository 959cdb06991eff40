/*
 * Checks the conversion of text from one keyboard layout to another by way of the keys that type
 * it. A text becomes typed keys, each with an optional stroke and its original text, and rendering
 * asks the target layout what those strokes give. Whatever has no stroke or no target entry keeps
 * its text. The same file covers guessing the source layout and splitting text into words and
 * whitespace.
 */
#include "core/layout/LayoutConverter.h"
#include "core/layout/BuiltinLayouts.h"

#include <gtest/gtest.h>

using namespace lexora;
namespace B = lexora::BuiltinLayouts;
namespace C = lexora::LayoutConverter;

TEST(LayoutConverter, ConvertsTextThroughKeys)
{
    // Case survives because Shift is part of the stroke: "G" becomes "П". A comma is a letter key
    // in Russian, so "ghbdtn," ends in "б".
    const struct {
        const char* text;
        const KeyLayout& from;
        const KeyLayout& to;
        const char* result;
    } cases[] = {
        {"ghbdtn", B::us(), B::russian(), "привет"},
        {"Ghbdtn", B::us(), B::russian(), "Привет"},
        {"руддщ", B::russian(), B::us(), "hello"},
        {"ghbdtn,", B::us(), B::russian(), "приветб"},
        {"€ ghb", B::us(), B::russian(), "€ при"}, // untypable characters and spaces pass through
        {"", B::us(), B::russian(), ""},
        // ё sits on the key left of 1 and on the ISO key: the key every keyboard has wins
        {"всё", B::russianPC(), B::us(), "dc`"},
        {"ВСЁ", B::russianPC(), B::us(), "DC~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::convert(c.text, c.from, c.to), c.result) << c.text;
}

TEST(LayoutConverter, EdgePunctuationKeepsItsTypedText)
{
    // Both edge keys type letters in Russian, the dot ю and the comma б. Each flag decides for its
    // own end whether the typed mark stays or the letter is used.
    auto keys = C::keys(".ghbdtn,", B::us());
    const struct {
        bool leading;
        bool trailing;
        const char* result;
    } cases[] = {
        {false, false, "юприветб"},
        {false, true, "юпривет,"},
        {true, false, ".приветб"},
        {true, true, ".привет,"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::renderKeepingEdgePunctuation(keys, B::russian(), c.leading, c.trailing), c.result);
    // All punctuation: returned as typed whatever the flags say.
    EXPECT_EQ(C::renderKeepingEdgePunctuation(C::keys("?!", B::us()), B::russian(), false, false), "?!");
    EXPECT_EQ(C::renderKeepingEdgePunctuation({}, B::russian(), true, true), "");
}

TEST(LayoutConverter, RenderUsesStrokesAndFallsBackToText)
{
    // The three keys take the three paths: a stroke the target knows, no stroke at all, and a
    // stroke the target has no entry for. The last two fall back to the typed text.
    std::vector<TypedKey> keys{
        TypedKey(KeyStroke{5, false, true}, "G", B::us().id()), // Caps Lock
        TypedKey(std::nullopt, "€", B::us().id()),
        TypedKey(KeyStroke{36, false, false}, "\n", B::us().id()), // no entry in the target
    };
    EXPECT_EQ(C::render(keys, B::russian()), "П€\n");
}

TEST(LayoutConverter, KeysOfAText)
{
    auto keys = C::keys("Aé", B::us());
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], TypedKey(KeyStroke{0, true, false}, "A", B::us().id(), 1));
    // The U.S. layout has no key for é, so the key carries only its text and a screen length of 1.
    EXPECT_EQ(keys[1], TypedKey(std::nullopt, "é", B::us().id(), 1));
}

TEST(LayoutConverter, GuessesTheLayoutWithMostLetters)
{
    std::vector<KeyLayout> usRu{B::us(), B::russian()};
    std::vector<KeyLayout> ruRuPC{B::russian(), B::russianPC()};
    EXPECT_EQ(C::guessSource("привет", usRu), B::russian());
    EXPECT_EQ(C::guessSource("привет", ruRuPC)->id(), B::russian().id()); // tie: the earlier
    // The U.S. layout wins with five letters against three. Digits count for no layout, so a text
    // without letters gives no guess, even though both layouts can type it.
    EXPECT_EQ(C::guessSource("hello мир", usRu), B::us());
    EXPECT_EQ(C::guessSource("12345", usRu), std::nullopt);
    EXPECT_EQ(C::guessSource("abc", {}), std::nullopt);
}

TEST(LayoutConverter, TokensAlternateWordsAndWhitespace)
{
    using T = C::Token;
    // The flag is true for a word. A run of whitespace stays one token, also when it mixes a
    // no-break space and a newline, so joining the tokens gives back the text.
    EXPECT_EQ(C::tokens("  ab c"), (std::vector<T>{{"  ", false}, {"ab", true}, {" ", false}, {"c", true}}));
    EXPECT_TRUE(C::tokens("").empty());
    EXPECT_EQ(C::tokens("a\u00A0\nb"), (std::vector<T>{{"a", true}, {"\u00A0\n", false}, {"b", true}}));
}
