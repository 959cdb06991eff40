/*
 * Tables of inputs and expected results for splitting and replacing text by plain, non-overlapping
 * separators.
 */
#include "base/Strings.h"

#include <gtest/gtest.h>

TEST(Strings, SplitKeepsEmptyPieces)
{
    using Pieces = std::vector<std::string_view>;
    struct Case {
        std::string_view text, separator;
        Pieces expected;
    };
    // Separators are taken from the left: of the three newlines before "c" two separate and the
    // third stays in "\nc". Empty text gives one empty piece, not none.
    const Case cases[] = {
        {"", "\n", {""}},
        {"a", "\n", {"a"}},
        {"a\nb", "\n", {"a", "b"}},
        {"a\n\nb\n", "\n", {"a", "", "b", ""}},
        {"a\n\nb\n\n\nc", "\n\n", {"a", "b", "\nc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::split(c.text, c.separator), c.expected) << c.text;
}

TEST(Strings, ReplacingAllGoesLeftToRightWithoutRescanning)
{
    struct Case {
        std::string_view text, from, to, expected;
    };
    // Inserted text is not searched again, so "aaa" ends at six letters.
    const Case cases[] = {
        {"1 000,5", " ", "", "1000,5"},
        {"a\r\nb\r\n", "\r\n", "\n", "a\nb\n"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"abab", "ab", "b", "bb"},
        {"нет", "x", "y", "нет"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base::replacingAll(c.text, c.from, c.to), c.expected) << c.text;
}
