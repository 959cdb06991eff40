/*
 * Keeps one static table that ties every settings section to its stored name and its sidebar
 * title, symbol and tint. Lookups by section index the table directly, while lookups by name scan
 * it. The sidebar's grouping is a separate list, so a new section has to be added to both, as well
 * as to the enum and its array.
 */
#include "app/settings/SettingsSection.h"

namespace lexora {

namespace {

struct SectionRow {
    SettingsSection section;
    const char* raw;
    orvane::SettingsSectionInfo info;
};

// Tints are the system palette's named colours: gray, red, purple, teal, yellow, blue, pink, green.
const std::array<SectionRow, kAllSettingsSections.size()>& rows()
{
    // Rows must stand in the order of the enum, because row() uses the enumerator's value as the
    // index. Swapping two rows would give both sections the wrong name and look.
    static const std::array<SectionRow, kAllSettingsSections.size()> table = {{
        {SettingsSection::general, "general", {"Общие", "gearshape.fill", 0x8E8E93}},
        {SettingsSection::panel, "panel", {"Панель", "macwindow", 0x8E8E93}},
        {SettingsSection::hotkeys, "hotkeys", {"Горячие клавиши", "command", 0x8E8E93}},
        {SettingsSection::permissions, "permissions", {"Разрешения", "lock.shield.fill", 0x8E8E93}},
        {SettingsSection::about, "about", {"О программе", "info", 0x8E8E93}},
        {SettingsSection::ai, "ai", {"ИИ", "sparkles", 0xFF3B30}},
        {SettingsSection::actions, "actions", {"Действия", "list.bullet", 0xAF52DE}},
        {SettingsSection::snippets, "snippets", {"Сниппеты", "text.badge.plus", 0x30B0C7}},
        {SettingsSection::emoji, "emoji", {"Эмодзи", "face.smiling", 0xFFCC00}},
        {SettingsSection::switcher, "switcher", {"Раскладка", "keyboard.fill", 0x007AFF}},
        {SettingsSection::translation, "translation", {"Перевод", "character.bubble.fill", 0xFF2D55}},
        {SettingsSection::currencies, "currencies", {"Валюты", "dollarsign", 0x34C759}},
    }};
    return table;
}

// `actions` has the value 6 and so takes the seventh row. The index is not checked, so the
// argument must be one of the enumerators.
const SectionRow& row(SettingsSection section) { return rows()[static_cast<size_t>(section)]; }

} // namespace

std::string rawValue(SettingsSection section) { return row(section).raw; }

std::optional<SettingsSection> settingsSectionNamed(std::string_view raw)
{
    // Case matters: "ai" finds its section, while "AI" or an empty string ends in nullopt.
    for (const SectionRow& candidate : rows()) {
        if (raw == candidate.raw)
            return candidate.section;
    }
    return std::nullopt;
}

orvane::SettingsSectionInfo sectionInfo(SettingsSection section) { return row(section).info; }

const std::vector<std::vector<SettingsSection>>& settingsSectionBlocks()
{
    using enum SettingsSection;
    // The 5 and 7 entries together name all 12 sections once, in the order of the enum.
    static const std::vector<std::vector<SettingsSection>> blocks = {
        {general, panel, hotkeys, permissions, about},
        {ai, actions, snippets, emoji, switcher, translation, currencies},
    };
    return blocks;
}

} // namespace lexora
