/*
 * Checks that the search folds case across alphabets, even where ß equals SS, treats composed and
 * combining accents alike, keeps accented letters apart from plain ones and finds no empty query.
 */
#include "base/CaseSearch.h"

#include <gtest/gtest.h>
#include <string>

TEST(CaseSearch, IgnoresCaseButNotAccents)
{
    struct Case {
        std::string text;
        std::string query;
        bool contains;
    };
    const Case cases[] = {
        {"Панель действий", "панель", true},
        {"Straße", "STRASSE", true},
        {"щёлк", "е", false},
        {"ещё", "Ё", true},
        {"Café", "cafe", false},
        {"Cafe\u0301", "CAFÉ", true},
        {"Эмодзи", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.query);
        EXPECT_EQ(base::containsIgnoringCase(c.text, c.query), c.contains);
    }
}
