#include "core/panel/SearchText.h"

#include "base/Text.h"
#include "base/TextScan.h"

#include <gtest/gtest.h>

using lexora::SearchText::folded;

// The quick fold of the common scripts must be exactly what ICU's full mapping and NFC give.
TEST(SearchText, FoldsLikeTheFullLowerCaseMappingInNFC)
{
    std::string all;
    for (char32_t c = 1; c < 0x2200; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        std::string one;
        base::appendUtf8(one, c);
        EXPECT_EQ(folded(one), base::nfc(base::lowercased(one))) << std::hex << uint32_t(c);
        all += one;
    }
    EXPECT_EQ(folded(all), base::nfc(base::lowercased(all)));
    for (std::string text :
        {"ПРИВЕТ, Мир! Ёлка № 5 — «Café»", "Cafe\u0301", "İstanbul", "ΟΔΟΣ ΣΑΣ", "\xD0\xFF bad"})
        EXPECT_EQ(folded(text), base::nfc(base::lowercased(text))) << text;
}

TEST(SearchText, MatchesOnlyWholeCharacters)
{
    struct Row {
        std::string text;
        std::string part;
        bool contains;
    };
    const Row rows[] = {
        {"cafe\u0301", "cafe", false},
        {"cafe\u0301", "e\u0301", true},
        {"cafe\u0301", "\u0301", false},
        {"a\r\nb", "a\r", false},
        {"a\r\nb", "\r\nb", true},
        {"\U0001F44D\U0001F3FB", "\U0001F44D", false},
        {"x \U0001F44D y", "\U0001F44D", true},
        {"\U0001F1F7\U0001F1FA\U0001F1FA\U0001F1F8", "\U0001F1FA\U0001F1FA", false},
        {"\U0001F1F7\U0001F1FA\U0001F1FA\U0001F1F8", "\U0001F1FA\U0001F1F8", true},
        {"abc", "", true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(lexora::SearchText::contains(row.text, row.part), row.contains)
            << row.text << " / " << row.part;
}

// Every candidate in a long text costs the same: a search in one long snippet used to redo the
// characters of the whole text per candidate, minutes for a text of a few pages.
TEST(SearchText, ALongTextInAnyScriptIsSearchedInOneWalk)
{
    struct Row {
        std::string unit; // a character whose first code point is the part
        std::string part;
    };
    const Row rows[] = {
        {"\u0915\u093F", "\u0915"},                // Devanagari ki / ka
        {"\u0E01\u0E34", "\u0E01"},                // Thai
        {"\u0628\u064E", "\u0628"},                // Arabic with a mark
        {"e\u0301", "e"},                           // combining Latin
    };
    for (const Row& row : rows) {
        std::string text;
        while (text.size() < 48 * 1024)
            text += row.unit;
        EXPECT_FALSE(lexora::SearchText::contains(text, row.part)) << row.unit;
        EXPECT_TRUE(lexora::SearchText::contains(text + " " + row.part, row.part)) << row.unit;
    }
}
