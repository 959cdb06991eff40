/*
 * Runs every text against every query and takes base::localizedStandardContains() as the
 * reference, so no expected answers are written by hand.
 */
#include "kit/settings_ui/FoldedQuery.h"

#include "base/Text.h"

#include <gtest/gtest.h>

// The quick folding must answer exactly as the full Unicode containment test.
TEST(FoldedQuery, AnswersAsTheFullContainmentTest)
{
    // The samples include an accent as a separate combining character, letters that fold to two
    // such as ß, characters outside the basic plane, and empty strings on both sides.
    const char* texts[] = {"Ключ API", "ЁЛКА и ёж", "Йогурт, йод", "Café au lait", "Straße", "ǅemal", "",
        "Іван та Їжак", "e\u0301tude", "Emoji 😀 тест", "ПОИСК НАСТРОЕК", "tab\tseparated"};
    const char* queries[] = {"ключ", "api", "елка", "ЕЖ", "иогурт", "ЙОД", "cafe", "CAFÉ", "strasse", "dž",
        "иван", "їжак", "etude", "😀", "поиск н", "b\ts", "", "x", "ё", "й"};
    for (const char* text : texts)
        for (const char* query : queries)
            EXPECT_EQ(orvane::FoldedQuery(query).foundIn(text), base::localizedStandardContains(text, query))
                << "[" << text << "] / [" << query << "]";
}
