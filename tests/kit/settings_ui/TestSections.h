/*
 * Gives the settings tests a small section enum with two pure lookups, one to an identifier string
 * and one to display data.
 */
#pragma once

#include "kit/settings_ui/SettingsSectionInfo.h"

#include <string>

namespace test {

// A small section type for the settings shell's tests.
enum class Section { general, panel, hotkeys, ai, emoji };

inline std::string rawValue(Section section)
{
    // With no default label, compilers that check enum switches can warn when a new enumerator
    // lacks a case.
    switch (section) {
    case Section::general:
        return "general";
    case Section::panel:
        return "panel";
    case Section::hotkeys:
        return "hotkeys";
    case Section::ai:
        return "ai";
    case Section::emoji:
        return "emoji";
    }
    // Reached only by a value outside the enumerators; the result is then an empty string.
    return {};
}

inline orvane::SettingsSectionInfo sectionInfo(Section section)
{
    switch (section) {
    case Section::general:
        return {"Общие", "gearshape", 0x8E8E93};
    case Section::panel:
        return {"Панель", "rectangle", 0x007AFF};
    case Section::hotkeys:
        return {"Горячие клавиши", "keyboard", 0xFF9500};
    case Section::ai:
        return {"ИИ", "sparkles", 0xAF52DE};
    case Section::emoji:
        return {"Эмодзи", "face.smiling", 0xFFCC00};
    }
    return {};
}

} // namespace test
