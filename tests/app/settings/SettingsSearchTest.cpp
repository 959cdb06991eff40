/*
 * Checks the list behind the settings search: how items() adds actions and snippets to the fixed
 * entries, which duplicates it drops, and which entries a query matches. An entry is identified by
 * its section and title joined with "|", and the helpers reduce lists to these ids so that they
 * can be compared whole. No window or store is involved.
 */
#include "app/settings/SettingsSearch.h"

#include "core/actions/AIAction.h"
#include "core/snippets/Snippet.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using lexora::AIAction;
using lexora::Snippet;
namespace SettingsSearch = lexora::SettingsSearch;

AIAction action(std::string id, std::string title)
{
    AIAction made;
    made.id = std::move(id);
    made.title = std::move(title);
    return made;
}

Snippet snippet(std::string id, std::string keyword, bool enabled = true)
{
    return Snippet{std::move(id), std::move(keyword), "текст", enabled};
}

std::vector<std::string> ids(const std::vector<SettingsSearch::Item>& items)
{
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(item.id());
    return out;
}

// Keeps the order of the list, so the expected results of a query check the order too.
std::vector<std::string> found(const std::vector<SettingsSearch::Item>& items, std::string_view query)
{
    std::vector<std::string> out;
    for (const auto& item : items)
        if (item.matches(query))
            out.push_back(item.id());
    return out;
}

} // namespace

TEST(SettingsSearchTest, WithoutActionsAndSnippetsOnlyTheFixedEntries)
{
    auto items = SettingsSearch::items({}, {});
    EXPECT_EQ(ids(items), ids(SettingsSearch::fixed()));
    EXPECT_EQ(items.front().id(), "general|Запускать при входе в систему");
    EXPECT_EQ(items.back().id(), "currencies|Добавить валюту");
    for (const char* id :
        {"switcher|Переключатель раскладки", "ai|Ключ API Anthropic", "emoji|Открыть эмодзи"})
        EXPECT_TRUE(std::ranges::count(ids(items), std::string(id)) == 1) << id;
    // Entries that come from no action or snippet are expected to carry no control either.
    for (const auto& item : items)
        EXPECT_FALSE(item.control) << item.id();
}

TEST(SettingsSearchTest, TheFirstEntryOfEachIdentityWins)
{
    // "Новое действие" is already a fixed entry of the actions section, so A1 is dropped; A3
    // repeats A2 and S2 repeats S1. A4 shares its title with a fixed entry of another section and
    // therefore stays. S3 stays although it is switched off.
    auto items = SettingsSearch::items({action("A1", "Новое действие"), action("A2", "Сократить"),
                                           action("A3", "Сократить"), action("A4", "Горячие клавиши")},
        {snippet("S1", ";адрес"), snippet("S2", ";адрес", false), snippet("S3", ";почта", false)});
    auto all = ids(items);
    // Skips as many entries as fixed() has, since the added ones come after them.
    std::vector<std::string> added(all.begin() + std::ssize(SettingsSearch::fixed()), all.end());
    EXPECT_EQ(added,
        (std::vector<std::string>{
            "actions|Сократить", "actions|Горячие клавиши", "snippets|;адрес", "snippets|;почта"}));

    // Gives back a copy of the entry. The id must be present, because the search result is
    // dereferenced at once.
    auto byId = [&](const std::string& id) {
        return *std::ranges::find_if(items, [&](const auto& item) { return item.id() == id; });
    };
    const auto& address = byId("snippets|;адрес");
    EXPECT_EQ(address.subtitle, "Сниппет");
    EXPECT_TRUE(address.keywords.empty());
    EXPECT_EQ(byId("actions|Сократить").subtitle, "Действие");
    EXPECT_EQ(byId("actions|Сократить").keywords, std::vector<std::string>{"промпт"});
}

TEST(SettingsSearchTest, QueriesFindTheirEntries)
{
    auto items = SettingsSearch::items({action("A1", "Сократить"), action("A2", "Перевести на английский")},
        {snippet("S1", ";адрес"), snippet("S2", ";подпись")});
    auto bare = SettingsSearch::items({}, {});
    struct Case {
        // Points to one of the two lists above, so cases share them without copying.
        const std::vector<SettingsSearch::Item>* items;
        std::string query;
        std::vector<std::string> expected;
    };
    // "ghbdtn" is what the keys of «привет» type in an English layout, and it leads to the layout
    // switcher. "ФАЙЛОВЫЙ" shows that case is ignored, and "finder" must find nothing.
    const std::vector<Case> cases = {
        {&items, "промпт",
            {"actions|Новое действие", "actions|Сократить", "actions|Перевести на английский"}},
        {&items, "сниппет",
            {"general|Папка с данными", "snippets|Новый сниппет", "snippets|;адрес", "snippets|;подпись"}},
        {&items, "ghbdtn", {"switcher|Переключатель раскладки"}},
        {&bare, "Панель", {"panel|Открыть панель", "hotkeys|Горячие клавиши"}},
        {&bare, "ФАЙЛОВЫЙ", {"general|Папка с данными"}},
        {&bare, "finder", {}},
    };
    for (const auto& [list, query, expected] : cases)
        EXPECT_EQ(found(*list, query), expected) << query;
}
