#pragma once

#include "kit/changelog/Changelog.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The house rules of the changelog files beyond what the parser accepts. Each problem is a
// Russian sentence; an empty list means the changelog passes.
namespace ChangelogCheck {

inline constexpr std::array<std::string_view, 4> sectionTitles{
    "Добавлено", "Изменено", "Исправлено", "Удалено"};
inline constexpr std::array<std::string_view, 4> englishSectionTitles{"Added", "Changed", "Fixed", "Removed"};

std::vector<std::string> problems(const Changelog& changelog);
// Whether the English file follows the Russian one.
std::vector<std::string> translationProblems(const Changelog& original, const Changelog& translation);

} // namespace ChangelogCheck
} // namespace orvane
