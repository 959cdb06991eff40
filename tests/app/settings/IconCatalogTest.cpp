/*
 * Checks the catalog of icons offered for actions: that each name resolves to a drawing of its
 * own, what a search query leaves, and which names typed by hand are accepted. Two helpers turn
 * groups into text lines and totals, so the expectations stay short. The tests state the
 * bootstrap-icons requirement first, as names are resolved to the files of that set.
 */
#include "app/settings/IconCatalog.h"
#include "kit/system/SymbolRegistry.h"
#include "tests/support/Requirement.h"

#include <gtest/gtest.h>

#include <map>

using namespace lexora;

namespace {

// "group: name name …" lines of what a filter shows.
std::vector<std::string> shown(const std::vector<IconCatalog::Group>& groups)
{
    // A group without icons would still give a line with its title, so the empty result expected
    // for some queries means that the filter drops such groups entirely.
    std::vector<std::string> lines;
    for (const auto& group : groups) {
        std::string line(group.title);
        line += ":";
        for (const auto& icon : group.icons)
            line += " " + std::string(icon.name);
        lines.push_back(line);
    }
    return lines;
}

size_t iconCount(const std::vector<IconCatalog::Group>& groups)
{
    size_t count = 0;
    for (const auto& group : groups)
        count += group.icons.size();
    return count;
}

} // namespace

TEST(IconCatalog, EveryNameDrawsItsOwnFile)
{
    LEXORA_REQUIRE(!orvane::SymbolRegistry::iconsDirectory().empty(), "bootstrap-icons is not installed");
    ASSERT_EQ(IconCatalog::groups().size(), 6u);
    EXPECT_EQ(iconCount(IconCatalog::groups()), 88u);
    std::map<QString, std::string> owners;
    for (const auto& group : IconCatalog::groups())
        for (const auto& icon : group.icons) {
            auto file = orvane::SymbolRegistry::svgFile(icon.name);
            ASSERT_TRUE(file) << icon.name;
            // emplace does not overwrite an existing key, so on a clash the iterator points to the
            // name that claimed the file first, and the message can show both.
            auto [it, fresh] = owners.emplace(*file, std::string(icon.name));
            EXPECT_TRUE(fresh) << icon.name << " draws the same file as " << it->second;
        }
}

TEST(IconCatalog, FiltersByNameAndWords)
{
    LEXORA_REQUIRE(!orvane::SymbolRegistry::iconsDirectory().empty(), "bootstrap-icons is not installed");
    // A query may match part of the name, as "globe" does for two icons, or a search word: "json"
    // finds curlybraces, whose name does not contain it. Groups left without a match are not
    // returned.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"письмо", {"Общение и тон: envelope"}}, {"  \tПИСЬМО ", {"Общение и тон: envelope"}},
        {"globe", {"Язык и перевод: globe globe.europe.africa"}},
        {"звезда", {"ИИ и магия: star"}}, // "sparkles" has "звёзды", with ё
        {"json", {"Работа и данные: curlybraces"}},
        {"валюта", {"Работа и данные: dollarsign.circle eurosign.circle rublesign.circle"}},
        {"Разное", {}}, // group titles are not searched
        {"письмо\n", {}}, // line breaks are not trimmed
    };
    for (const auto& [query, expected] : cases)
        EXPECT_EQ(shown(IconCatalog::filtered(query)), expected) << query;

    // A query that is blank after trimming means no filter, so the full 6 groups and 88 icons come
    // back.
    for (const char* blank : {"", "   ", "\t"}) {
        auto all = IconCatalog::filtered(blank);
        EXPECT_EQ(all.size(), 6u) << blank;
        EXPECT_EQ(iconCount(all), 88u) << blank;
    }
}

TEST(IconCatalog, AcceptsKnownSymbolsAndIconFileNamesOnly)
{
    LEXORA_REQUIRE(!orvane::SymbolRegistry::iconsDirectory().empty(), "bootstrap-icons is not installed");
    // Stricter than the search: a trailing space or a capital letter is enough to be refused.
    // "alarm" passes as a file name, but the same name behind a relative path does not.
    const std::pair<const char*, bool> cases[] = {
        {"globe", true},
        {"xmark.circle", true},
        {"alarm", true},
        {"globe ", false},
        {"Globe", false},
        {"nonexistent.symbol", false},
        {"../svg/alarm", false},
        {"", false},
    };
    for (const auto& [name, accepted] : cases)
        EXPECT_EQ(IconCatalog::acceptsCustom(name), accepted) << name;
}
