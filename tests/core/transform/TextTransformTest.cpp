/*
 * Tables pin down the text transforms and the text counts. The transforms are checked for their
 * stored names, titles and icons, then for which of them are offered for a text, then for the
 * exact string that apply returns. TextStats is built straight from a text and compared as a whole
 * value, and its summary line is checked separately. Each call depends on its arguments alone, so
 * rows can be added in any order except in the first table, which follows kAllTextTransforms.
 */
#include "core/transform/TextTransform.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using lexora::TextStats;
using lexora::TextTransform;

// The raw names are checked in both directions, to the name and back, so renaming one breaks
// whatever was saved under the old name.
TEST(TextTransform, CasesTitlesAndIcons)
{
    struct Row {
        TextTransform transform;
        std::string raw, title, icon;
    };
    const Row rows[] = {
        {TextTransform::uppercase, "uppercase", "ВЕРХНИЙ РЕГИСТР", "textformat"},
        {TextTransform::lowercase, "lowercase", "нижний регистр", "textformat"},
        {TextTransform::titleCase, "titleCase", "Заглавные Буквы Слов", "textformat"},
        {TextTransform::sentenceCase, "sentenceCase", "Как в предложении", "textformat"},
        {TextTransform::collapseSpaces, "collapseSpaces", "Убрать лишние пробелы", "space"},
        {TextTransform::joinLines, "joinLines", "Убрать переносы строк", "text.justify"},
        {TextTransform::sortAscending, "sortAscending", "Сортировать строки А→Я", "arrow.up.arrow.down"},
        {TextTransform::sortDescending, "sortDescending", "Сортировать строки Я→А", "arrow.up.arrow.down"},
        {TextTransform::uniqueLines, "uniqueLines", "Убрать повторы строк", "line.3.horizontal.decrease"},
        {TextTransform::wrapGuillemets, "wrapGuillemets", "Обернуть в «ёлочки»", "quote.opening"},
        {TextTransform::wrapQuotes, "wrapQuotes", "Обернуть в \"кавычки\"", "quote.opening"},
        {TextTransform::wrapParens, "wrapParens", "Обернуть в (скобки)", "parentheses"},
        {TextTransform::wrapBrackets, "wrapBrackets", "Обернуть в [скобки]", "parentheses"},
    };
    // Stops the test on a mismatch, because the loop uses one index for both arrays and would read
    // past the end of the shorter one.
    ASSERT_EQ(std::size(rows), lexora::kAllTextTransforms.size());
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(lexora::kAllTextTransforms[i], row.transform);
        EXPECT_EQ(lexora::rawValue(row.transform), row.raw);
        EXPECT_EQ(lexora::textTransformFromRawValue(row.raw), row.transform);
        EXPECT_EQ(lexora::title(row.transform), row.title);
        EXPECT_EQ(lexora::icon(row.transform), row.icon);
    }
    // The lookup is case-sensitive and gives an empty result for an unknown name.
    EXPECT_FALSE(lexora::textTransformFromRawValue("UPPERCASE"));
}

// An empty text gets no transforms, yet a single space is enough for uppercase. One line gets 9 of
// the 13; the difference of four equals the number of transforms that work on lines: joining, the
// two sorts and removing repeats.
TEST(TextTransform, WhatApplies)
{
    auto count = [](const std::string& text) {
        int n = 0;
        for (TextTransform transform : lexora::kAllTextTransforms)
            n += lexora::applies(transform, text) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(""), 0);
    EXPECT_EQ(count("one line"), 9);
    EXPECT_EQ(count("two\nlines"), 13);
    EXPECT_TRUE(lexora::applies(TextTransform::uppercase, " "));
    // A lone \r does not count as a line break here, so there is nothing to join.
    EXPECT_FALSE(lexora::applies(TextTransform::joinLines, "a\rb"));
}

// Sentence case lowers the text, then raises the first letter after a sentence end or \n, passing
// over digits and quotes: "3.5 apples" gives "3.5 Apples". A \r\n does not start a sentence.
// Collapsing reduces a run of spaces to one and a run of line breaks to two. Joining turns a
// single break into a space but keeps an empty line as a paragraph break; a line holding just
// spaces is not empty, so "a\n  \nb" gives "a  b".
TEST(TextTransform, Apply)
{
    struct Case {
        TextTransform transform;
        std::string text;
        std::string expected;
    };
    // Sorting reads digits as numbers, so item2 precedes item10, and puts ё beside е. Letter case
    // decides only between otherwise equal lines, and descending order reverses that too. Removing
    // repeats keeps the first spelling: e with a combining accent equals é, but a and A differ.
    // "\n\nx\n" has the lines "", "", "x", "", which leaves "" and "x".
    const Case cases[] = {
        {TextTransform::uppercase, "привет, world ё", "ПРИВЕТ, WORLD Ё"},
        {TextTransform::lowercase, "ПРИВЕТ, World", "привет, world"},
        {TextTransform::titleCase, "иван ПЕТРОВ", "Иван Петров"},
        {TextTransform::sentenceCase, "HELLO. world! how? yes\nnew line", "Hello. World! How? Yes\nNew line"},
        {TextTransform::sentenceCase, "3.5 apples", "3.5 Apples"},
        {TextTransform::sentenceCase, "«привет»", "«Привет»"},
        {TextTransform::sentenceCase, "a\r\nb", "A\r\nb"},
        {TextTransform::sentenceCase, "a\nb", "A\nB"},
        {TextTransform::collapseSpaces, "  a   b \n\n\n\n c\t d  ", "a b\n\nc d"},
        {TextTransform::collapseSpaces, "a\u00A0\u00A0b\n\nc", "a b\n\nc"},
        {TextTransform::collapseSpaces, "\n\n x \n", "x"},
        {TextTransform::joinLines, "a\n b\nc\n\nd\ne", "a b c\n\nd e"},
        {TextTransform::joinLines, "a\r\n b\r\nc\r\n\r\nd\r\ne", "a b c\n\nd e"},
        {TextTransform::joinLines, "a\n  \nb", "a  b"},
        {TextTransform::sortAscending, "item10\nItem2\nitem1", "item1\nItem2\nitem10"},
        {TextTransform::sortDescending, "item10\nItem2\nitem1", "item10\nItem2\nitem1"},
        {TextTransform::sortAscending, "a\nA", "a\nA"},
        {TextTransform::sortDescending, "a\nA", "A\na"},
        {TextTransform::sortAscending, "яблоко\nёж\nарбуз", "арбуз\nёж\nяблоко"},
        // Russian order: Cyrillic before Latin.
        {TextTransform::sortAscending, "apple\nяблоко\nBanana\nарбуз", "арбуз\nяблоко\napple\nBanana"},
        {TextTransform::sortDescending, "ёж\nzebra\nель", "zebra\nель\nёж"},
        {TextTransform::uniqueLines, "a\nb\na\nA\nb", "a\nb\nA"},
        {TextTransform::uniqueLines, "\n\nx\n", "\nx"},
        {TextTransform::uniqueLines, "e\u0301\n\u00E9", "e\u0301"},
        {TextTransform::uniqueLines, "a\r\na\n", "a\r\na\n"},
        {TextTransform::wrapGuillemets, "x", "«x»"},
        {TextTransform::wrapQuotes, "", "\"\""},
        {TextTransform::wrapParens, "(x)", "((x))"},
        {TextTransform::wrapBrackets, "x", "[x]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lexora::apply(c.transform, c.text), c.expected) << lexora::rawValue(c.transform) << ": " << c.text;
}

// Characters are counted as a reader sees them: an emoji with its skin tone is one, and so is
// \r\n. Line breaks count as spaces, so the first text has 22 characters and 19 without its two
// spaces and one break. A dash is no word, while 3.5 is one. An empty text has no lines, but a
// final break adds one.
TEST(TextStats, Counts)
{
    struct Case {
        std::string text;
        TextStats expected;
    };
    // The four arguments share a type, so a swapped pair would compile unnoticed; their order
    // differs from that of the summary line, which starts with words.
    auto stats = [](int64_t characters, int64_t noSpaces, int64_t words, int64_t lines) {
        TextStats s;
        s.characters = characters;
        s.charactersNoSpaces = noSpaces;
        s.words = words;
        s.lines = lines;
        return s;
    };
    const Case cases[] = {
        {"Привет, мир!\nКак дела?", stats(22, 19, 4, 2)},
        {"", stats(0, 0, 0, 0)},
        {"a\n", stats(2, 1, 1, 2)},
        {"👍🏽", stats(1, 1, 0, 1)},
        {"a\r\nb", stats(3, 2, 2, 2)},
        {"3.5 — число", stats(11, 9, 2, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextStats(c.text), c.expected) << c.text;
    EXPECT_EQ(TextStats("Привет, мир!\nКак дела?").summary(), "Слов: 4 · Символов: 22 (без пробелов 19) · Строк: 2");
    EXPECT_EQ(TextStats("").summary(), "Слов: 0 · Символов: 0 (без пробелов 0) · Строк: 0");
}
