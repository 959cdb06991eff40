#pragma once

#include "kit/settings_ui/SettingsSectionInfo.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

// The settings window's sections, in the sidebar's order.
enum class SettingsSection {
    general,
    panel,
    hotkeys,
    permissions,
    about,
    ai,
    actions,
    snippets,
    emoji,
    switcher,
    translation,
    currencies,
};

inline constexpr std::array kAllSettingsSections = {SettingsSection::general, SettingsSection::panel,
    SettingsSection::hotkeys, SettingsSection::permissions, SettingsSection::about, SettingsSection::ai,
    SettingsSection::actions, SettingsSection::snippets, SettingsSection::emoji, SettingsSection::switcher,
    SettingsSection::translation, SettingsSection::currencies};

// The case name, which is also the section's stored identity.
std::string rawValue(SettingsSection section);
// Exactly the case names, compared as they are.
std::optional<SettingsSection> settingsSectionNamed(std::string_view raw);
orvane::SettingsSectionInfo sectionInfo(SettingsSection section);
// The sidebar's two groups.
const std::vector<std::vector<SettingsSection>>& settingsSectionBlocks();

} // namespace lexora
