/*
 * Looks up the kit's texts in a fixed table of English keys with Russian translations and fills in
 * their numbers and versions. The lookup itself is left to DiagnosticsTexts, and the functions
 * without a language argument ask it for the current one at each call.
 */
#include "kit/settings_ui/SettingsTexts.h"

#include "kit/diagnostics/DiagnosticsTexts.h"

#include <array>

namespace orvane::SettingsTexts {
namespace {

using DiagnosticsTexts::Translation;

// A key must equal the text at the call site to the character, including the ellipsis and curly
// quotes. Translations keep the placeholders, which are filled after the lookup.
constexpr std::array kRussian = {
    Translation{"Search settings…", "Поиск настроек…"},
    Translation{"Search", "Поиск"},
    Translation{"Back", "Назад"},
    Translation{"Forward", "Вперёд"},
    Translation{"Show", "Показать"},
    Translation{"Clear", "Очистить"},
    Translation{"Sections", "Разделы"},
    Translation{"Version %1", "Версия %1"},
    Translation{"No Results for “%1”", "Ничего не найдено по запросу «%1»"},
    Translation{
        "Check the spelling or try a new search.", "Проверьте написание или попробуйте другой запрос."},
    Translation{"First Setup", "Первая настройка"},
    Translation{"Step %lld of %lld", "Шаг %lld из %lld"},
    Translation{"Next", "Далее"},
    Translation{"Done", "Готово"},
    Translation{"Allow", "Разрешить"},
    Translation{"Allowed", "Разрешено"},
    Translation{"Open Settings", "Открыть настройки"},
};

std::string language() { return DiagnosticsTexts::currentLanguage(); }

} // namespace

std::string localized(std::string_view key, std::string_view language)
{
    return DiagnosticsTexts::translated(kRussian, key, language);
}

std::string localized(std::string_view key) { return localized(key, language()); }

std::string stepCounter(long long step, long long count, std::string_view language)
{
    std::string text = localized("Step %lld of %lld", language);
    // Each round replaces the first marker left, so 2 and 5 give "Step 2 of 5". A translation must
    // therefore name the step before the count; with fewer markers the remaining numbers are
    // dropped.
    for (long long value : {step, count}) {
        auto at = text.find("%lld");
        if (at == std::string::npos)
            break;
        text.replace(at, 4, std::to_string(value));
    }
    return text;
}

std::string stepCounter(long long step, long long count) { return stepCounter(step, count, language()); }

std::string versionLine(std::string_view version)
{
    return DiagnosticsTexts::formatted(localized("Version %1"), version);
}

} // namespace orvane::SettingsTexts
