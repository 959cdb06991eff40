/*
 * Checks that section names convert to sections and back, and that the groups of sections agree
 * with the full list. Only plain functions and constants are used, so the tests need no fixture.
 */
#include "app/settings/SettingsSection.h"

#include <gtest/gtest.h>

using lexora::SettingsSection;

TEST(SettingsSectionTest, OnlyExactCaseNamesAreSections)
{
    const std::vector<std::pair<std::string, std::optional<SettingsSection>>> cases = {
        {"switcher", SettingsSection::switcher},
        {"currencies", SettingsSection::currencies},
        {"Panel", std::nullopt},
        {"", std::nullopt},
        {"Общие", std::nullopt},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(lexora::settingsSectionNamed(raw), expected) << raw;
    // Takes every section to its name and back, so a new section whose name cannot be parsed fails
    // here.
    for (SettingsSection section : lexora::kAllSettingsSections)
        EXPECT_EQ(lexora::settingsSectionNamed(lexora::rawValue(section)), section);
}

TEST(SettingsSectionTest, TheBlocksKeepTheDeclarationOrder)
{
    std::vector<SettingsSection> joined;
    for (const auto& block : lexora::settingsSectionBlocks())
        joined.insert(joined.end(), block.begin(), block.end());
    // Comparing the joined blocks with the full list catches a section that is missing, repeated
    // or out of order.
    EXPECT_EQ(joined,
        std::vector<SettingsSection>(
            lexora::kAllSettingsSections.begin(), lexora::kAllSettingsSections.end()));
    EXPECT_EQ(lexora::settingsSectionBlocks().front().back(), SettingsSection::about);
    EXPECT_EQ(lexora::settingsSectionBlocks().back().front(), SettingsSection::ai);
    EXPECT_EQ(lexora::sectionInfo(SettingsSection::switcher).title, "Раскладка");
}
