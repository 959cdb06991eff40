/*
 * Checks the LayoutFixer calls that start from text or loose keys instead of a typing buffer.
 * convertText guesses the source layout, unless text without letters makes it turn to the context
 * or the current layout, and then picks a target, which the caller may also set. convertTyped does
 * the same for keys whose layouts are known, allConversions lists the possible results, and
 * keysForScreenText goes the other way, from visible text back to keys.
 */
#include "tests/core/layout/LayoutFixture.h"

#include <gtest/gtest.h>

using namespace lexora;
namespace B = lexora::BuiltinLayouts;
using Conversion = LayoutFixer::TextConversion;

TEST(LayoutFixerText, ConvertsWordsOfTheGuessedLayoutAndTheirLonePunctuation)
{
    auto fixer = test::fixer();
    // Only words of the guessed source change, so "мир" stays. A comma standing alone follows the
    // word before it: after "ghbdtn" it becomes "б", after "мир" it stays a comma. A comma
    // attached to a U.S. word is converted with it, and spaces and line breaks are kept.
    const std::pair<const char*, const char*> cases[] = {
        {"ghbdtn , vbh мир", "привет б мир мир"},
        {"ghbdtn мир ,", "привет мир ,"},
        {"Ghbdtn, vbh!", "Приветб мир!"},
        {"  ghbdtn\n", "  привет\n"},
    };
    for (const auto& [text, result] : cases) {
        auto conversion = fixer.convertText(text, std::nullopt, std::nullopt, std::nullopt);
        ASSERT_TRUE(conversion) << text;
        EXPECT_EQ(conversion->text, result);
        EXPECT_EQ(conversion->source, B::us());
        EXPECT_EQ(conversion->target, B::russian());
    }
    // The text already reads as U.S., so asking for U.S. leaves nothing to convert.
    EXPECT_EQ(fixer.convertText("ghbdtn", B::us(), std::nullopt, std::nullopt), std::nullopt);
    // An explicit target need not be among the fixer's layouts, which are U.S. and Russian here.
    EXPECT_EQ(
        fixer.convertText("ghbdtn", B::ukrainian(), std::nullopt, std::nullopt)->target, B::ukrainian());
}

TEST(LayoutFixerText, SameLettersOnSameKeysGiveAnUnchangedConversion)
{
    auto fixer = test::fixer({B::russian(), B::russianPC()}, std::vector{B::russian(), B::russianPC()});
    // Equal text still gives a conversion, not nullopt, so a caller that needs a visible change
    // has to compare the texts.
    auto conversion = fixer.convertText("привет", std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(conversion);
    EXPECT_EQ(conversion->text, "привет");
}

TEST(LayoutFixerText, PunctuationIsReadInTheLayoutAroundIt)
{
    auto fixer = test::fixer();
    // Context in Russian: the text was typed in its partner and belongs in Russian.
    auto withContext = fixer.convertText("&", std::nullopt, std::string("привет "), std::nullopt);
    ASSERT_TRUE(withContext);
    EXPECT_EQ(withContext->text, ".");
    EXPECT_EQ(withContext->source, B::us());
    EXPECT_EQ(withContext->target, B::russian());
    // No context: read in the current layout.
    auto current = fixer.convertText("%", std::nullopt, std::nullopt, B::russian());
    ASSERT_TRUE(current);
    // "%" in Russian and "$" in U.S. share a key. With Russian as the source, the target is its
    // partner, U.S.
    EXPECT_EQ(current->text, "$");
    EXPECT_EQ(current->source, B::russian());
    // The current layout cannot type it: the first layout that can.
    EXPECT_EQ(fixer.convertText("&", std::nullopt, std::nullopt, B::russian())->text, ".");
    // Converting to itself is nothing to do.
    EXPECT_EQ(fixer.convertText("!", std::nullopt, std::nullopt, B::us()), std::nullopt);
    // U.S. is the layout that types "&", so source and explicit target coincide.
    EXPECT_EQ(fixer.convertText("&", B::us(), std::nullopt, std::nullopt), std::nullopt);
}

TEST(LayoutFixerText, ConvertTypedKeys)
{
    auto fixer = test::fixer();
    auto one = fixer.convertTyped(test::typed({{&B::us(), "ghbdtn"}}).keys);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->text, "привет");
    EXPECT_EQ(one->target, B::russian());

    // Three keys from the first layout, five from the second: all into the first.
    auto buffer = test::typed({{&B::russian(), "мир"}, {&B::us(), " ghbdt"}});
    auto two = fixer.convertTyped(buffer.keys);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->source, B::us());
    EXPECT_EQ(two->target, B::russian());
    // The Russian keys pass through unchanged, as they are already in the target.
    EXPECT_EQ(two->text, "мир приве");

    // A key without a stroke cannot be read in another layout, whatever its text says.
    std::vector<TypedKey> strokeless{TypedKey(std::nullopt, "a", B::us().id())};
    EXPECT_EQ(fixer.convertTyped(strokeless), std::nullopt);

    // A whitespace key that left nothing on screen is left out.
    auto withDeadSpace = test::typed({{&B::us(), "lf"}});
    withDeadSpace.append(TypedKey(KeyStroke{49, false, false}, " ", B::us().id(), 0));
    withDeadSpace.append(TypedKey(KeyStroke{3, false, false}, "f", B::us().id()));
    // The zero-width space gives no character, so "lf" and "f" join into "даа" instead of "да а".
    EXPECT_EQ(fixer.convertTyped(withDeadSpace.keys)->text, "даа");
}

TEST(LayoutFixerText, AllConversionsListEachResultOncePairFirst)
{
    auto fixer = test::fixer({B::us(), B::ukrainian(), B::russian()});
    auto all = fixer.allConversions("s");
    ASSERT_EQ(all.size(), 2u);
    // Russian comes first because it is in the pair, although Ukrainian stands before it in the
    // list of enabled layouts.
    EXPECT_EQ(all[0], (Conversion{"ы", B::us(), B::russian()}));
    EXPECT_EQ(all[1], (Conversion{"і", B::us(), B::ukrainian()}));
    // Russian and Ukrainian type "привет" alike: listed once.
    auto same = fixer.allConversions("ghbdtn");
    EXPECT_EQ(same.size(), 1u);
    EXPECT_TRUE(test::fixer({}, std::vector<KeyLayout>{}).allConversions("x").empty());
}

TEST(LayoutFixerText, KeysForScreenTextGuessEachWord)
{
    auto keys = test::fixer().keysForScreenText("hello мир 42");
    // Keys are counted by character, not by byte: 5 + 1 + 3 + 1 + 2 makes 12, although each
    // Cyrillic letter takes two bytes in UTF-8.
    ASSERT_EQ(keys.size(), 12u);
    EXPECT_EQ(keys[0].layoutID, B::us().id());
    EXPECT_TRUE(keys[0].stroke);
    EXPECT_EQ(keys[6].layoutID, B::russian().id());
    EXPECT_EQ(keys[6].stroke, B::russian().stroke("м"));
    EXPECT_EQ(keys[10].layoutID, B::us().id()); // no letters: the layout of the whole text
    EXPECT_EQ(keys[10].stroke, B::us().stroke("4"));

    auto none = test::fixer({}, std::vector<KeyLayout>{}).keysForScreenText("ab");
    // Without layouts there is still one key per character, but with no stroke and an empty
    // layoutID, so callers have to check the stroke before using it.
    ASSERT_EQ(none.size(), 2u);
    EXPECT_FALSE(none[0].stroke);
    EXPECT_EQ(none[0].layoutID, "");
}
