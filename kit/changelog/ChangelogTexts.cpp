/*
 * Looks up a fixed text by its English key in a small table when the language is "ru", and returns
 * the key itself for another language or a key not in the table; placeholders come back unfilled.
 */
#include "kit/changelog/ChangelogTexts.h"

#include "kit/diagnostics/DiagnosticsTexts.h"

#include <array>
#include <utility>

namespace orvane {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kRussian{{
    {"What's New…", "Что нового…"},
    {"What's New", "Что нового"},
    {"Change History", "История изменений"},
    {"Nothing here yet.", "Пока здесь ничего нет."},
    {"Got It", "Понятно"},
    {"%1 in %2", "%1 в %2"},
    {"Version %1", "Версия %1"},
}};

} // namespace

std::string changelogText(std::string_view key)
{
    if (DiagnosticsTexts::currentLanguage() == "ru") {
        for (const auto& [english, russian] : kRussian) {
            if (english == key)
                return std::string(russian);
        }
    }
    return std::string(key);
}

} // namespace orvane
