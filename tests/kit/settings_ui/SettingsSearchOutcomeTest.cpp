/*
 * Checks how a query becomes search results, first for one item and then for a whole index. An
 * item decides whether it matches; Outcome::evaluate takes the section blocks, the query and a
 * function that supplies the index, and yields the matching groups together with the sections left
 * in the sidebar. The index here is deliberately out of block order, so grouping order and index
 * order can be told apart.
 */
#include "kit/settings_ui/SettingsSearchOutcome.h"

#include "tests/kit/settings_ui/TestSections.h"

#include <gtest/gtest.h>

using orvane::SettingsSearchItem;
using Outcome = orvane::SettingsSearchOutcome<test::Section>;
using test::Section;

namespace {

using Item = SettingsSearchItem<Section>;

// The order of sections here sets the order of the result groups, and the nesting is kept in
// visibleBlocks.
const std::vector<std::vector<Section>> kBlocks{
    {Section::general, Section::panel, Section::hotkeys}, {Section::ai, Section::emoji}};

std::vector<Item> searchIndex()
{
    return {
        {Section::ai, "Модель", "Модель по умолчанию", {"claude"}, {}},
        {Section::general, "Запуск при входе", std::nullopt, {"автозапуск"}, {}},
        {Section::panel, "Позиция панели", "У курсора или в центре", {}, {}},
        {Section::general, "Отчёты об ошибках", std::nullopt, {}, {}},
        {Section::emoji, "Закреплённые", std::nullopt, {}, {}},
    };
}

// Flattens an outcome into one list, so headers, entries and their order are compared together. A
// "#" marks a section header. The numbers in group.items are positions in outcome.found, not in
// the index that was searched.
std::vector<std::string> titles(const Outcome& outcome)
{
    std::vector<std::string> out;
    for (const auto& group : outcome.groups) {
        out.push_back("#" + rawValue(group.section));
        for (size_t item : group.items)
            out.push_back(outcome.found[item].title);
    }
    return out;
}

} // namespace

TEST(SettingsSearchItem, MatchesTitleSubtitleOrKeywordIgnoringCaseAndAccents)
{
    const Item item{Section::ai, "Ключ API", std::nullopt, {"anthropic", "токен"}, {}};
    const Item withSubtitle{Section::general, "Тема", "Светлая или тёмная", {}, {}};
    struct Case {
        const Item* item;
        std::string query;
        bool matches;
    };
    // "темная" finds "тёмная" because ё and е compare equal once accents are ignored. An empty
    // query matches no item, so browsing cannot be expressed as a match on everything.
    const Case cases[] = {
        {&item, "ключ", true},
        {&item, "API", true},
        {&item, "ТОКЕН", true},
        {&item, "anthrop", true},
        {&item, "модель", false},
        {&withSubtitle, "темная", true},
        {&withSubtitle, "ТЁМН", true},
        {&withSubtitle, "синяя", false},
        {&item, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.item->matches(c.query), c.matches) << c.item->title << " / " << c.query;
}

TEST(SettingsSearchItem, IdentityIsTheSectionNameAndTitle)
{
    EXPECT_EQ((Item{Section::hotkeys, "Панель", std::nullopt, {}, {}}.id()), "hotkeys|Панель");
}

TEST(SettingsSearchOutcome, EmptyOrBlankQueryBrowsesWithoutAskingTheIndex)
{
    // The index function counts its calls: a blank query must be settled before the index is
    // built, and it leaves every block visible.
    for (std::string query : {"", "   ", "\t "}) {
        int calls = 0;
        auto outcome = Outcome::evaluate(kBlocks, query, [&] {
            ++calls;
            return searchIndex();
        });
        EXPECT_FALSE(outcome.searching()) << "[" << query << "]";
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(outcome.visibleBlocks, kBlocks);
        EXPECT_TRUE(outcome.groups.empty());
    }
}

TEST(SettingsSearchOutcome, GroupsFollowTheBlocksAndTheIndexOrder)
{
    struct Case {
        std::string query;
        std::vector<std::string> shown;
        std::vector<std::vector<Section>> sidebar;
    };
    // For "о" the index lists "Модель" first, yet it comes after the general and panel entries
    // because ai is in the second block. Hotkeys and emoji are bare headers: the first has no
    // entries, and "Закреплённые" contains no "о". A block that loses all its sections stays in
    // the sidebar result as an empty vector, so block positions do not shift.
    const Case cases[] = {
        // Entries of one section, in index order, grouped in block order.
        {"о",
            {"#general", "Запуск при входе", "Отчёты об ошибках", "#panel", "Позиция панели", "#hotkeys",
                "#ai", "Модель", "#emoji"},
            {{Section::general, Section::panel, Section::hotkeys}, {Section::ai, Section::emoji}}},
        // The section's title matches but none of its entries: a header without rows.
        {"эмодз", {"#emoji"}, {{}, {Section::emoji}}},
        // A keyword that is never shown still finds its entry.
        {"claude", {"#ai", "Модель"}, {{}, {Section::ai}}},
        // Spaces and tabs around the text are not part of it.
        {"  автозапуск\t", {"#general", "Запуск при входе"}, {{Section::general}, {}}},
        // Nothing matches: no group, no sidebar row.
        {"ничего такого", {}, {{}, {}}},
    };
    for (const Case& c : cases) {
        auto outcome = Outcome::evaluate(kBlocks, c.query, searchIndex);
        EXPECT_TRUE(outcome.searching());
        EXPECT_EQ(titles(outcome), c.shown) << c.query;
        EXPECT_EQ(outcome.visibleBlocks, c.sidebar) << c.query;
    }
}
