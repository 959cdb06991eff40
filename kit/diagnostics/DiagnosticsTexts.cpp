/*
 * Picks the interface language and looks up texts whose English wording is also their key.
 * currentLanguage() takes the user's choice from the environment and limits it to the languages
 * the application has set, if any. localized() feeds that language to translated(), and
 * formatted() then fills in the numbered placeholders. The language is worked out anew on each
 * call, and a mutex guards the application's list.
 */
#include "kit/diagnostics/DiagnosticsTexts.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace orvane::DiagnosticsTexts {
namespace {

// Lookup compares the whole English text, so a change to the wording at a call site must be made
// here too, or Russian users see English.
constexpr std::array kRussian = {
    Translation{"Send error reports", "Отправлять отчёты об ошибках"},
    Translation{"Help improve %1", "Помогите улучшить %1"},
    Translation{
        "If something breaks, the developer gets a technical report: computer model, versions, app state, "
        "event log. Your texts, recordings and files are never sent.",
        "Если что-то сломается, разработчик получит технический отчёт: модель компьютера, версии, "
        "состояние приложения, журнал событий. Ваши тексты, записи и файлы не отправляются никогда."},
    Translation{"You can turn this off in Settings → %1.", "Это можно выключить в Настройках → %1."},
    Translation{"You can change this in Settings.", "Это можно изменить в Настройках."},
    Translation{"Send Reports", "Отправлять отчёты"},
    Translation{"Not Now", "Не сейчас"},
};

// "ru_RU.UTF-8@euro" → "ru".
std::string languageOf(std::string_view locale) { return std::string(locale.substr(0, locale.find_first_of("_.@"))); }

std::mutex& languagesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& applicationLanguages()
{
    static std::vector<std::string> languages;
    return languages;
}

std::string userLanguage()
{
    std::string locale;
    // The first variable that is set and not empty decides. With LC_ALL empty, LC_MESSAGES unset
    // and LANG "ru_RU.UTF-8", the result is "ru".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && value[0]) {
            locale = languageOf(value);
            break;
        }
    }
    // As gettext does: LANGUAGE's list comes first, unless the locale is the untranslated "C" (or none).
    const char* list = std::getenv("LANGUAGE");
    if (!list || !list[0] || locale.empty() || locale == "C" || locale == "POSIX")
        return locale;
    // Keeps the first language listed in case none has texts: "de:ru:en" returns "ru", "de:fr"
    // returns "de", and a list of colons alone falls back to the locale.
    std::string first;
    std::string_view rest(list);
    while (!rest.empty()) {
        auto end = rest.find(':');
        std::string language = languageOf(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (language.empty())
            continue;
        // Languages without texts of ours are passed over, as gettext passes over a missing catalogue.
        if (language == "ru" || language == "en")
            return language;
        if (first.empty())
            first = language;
    }
    return first.empty() ? locale : first;
}

} // namespace

std::string translated(std::span<const Translation> table, std::string_view key, std::string_view language)
{
    if (language == "ru") {
        for (const auto& entry : table)
            if (entry.key == key)
                return std::string(entry.russian);
    }
    // Other languages and keys missing from the table get the English key itself, so a lookup
    // never fails.
    return std::string(key);
}

std::string localized(std::string_view key, std::string_view language)
{
    return translated(kRussian, key, language);
}

std::string localized(std::string_view key) { return localized(key, currentLanguage()); }

std::string currentLanguage()
{
    std::string language = userLanguage();
    // Held until the return value is copied, because `own` refers to the shared list itself.
    std::lock_guard lock(languagesMutex());
    const auto& own = applicationLanguages();
    if (own.empty() || std::ranges::find(own, language) != own.end())
        return language;
    // The order of the application's list matters: its first entry serves users whose language is
    // not in it. With {"en", "de"}, a "ru" user gets "en".
    return own.front();
}

void setApplicationLanguages(std::vector<std::string> languages)
{
    std::lock_guard lock(languagesMutex());
    applicationLanguages() = std::move(languages);
}

std::string formatted(std::string_view text, std::initializer_list<std::string_view> values)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        // "%1" gives index 0. A character below '1' wraps to a huge unsigned number, so "%0", like
        // a percent sign at the end, fails the range check and is copied as written. Only one
        // digit is read: "%10" is "%1" followed by "0".
        const size_t number = i + 1 < text.size() && text[i] == '%' ? size_t(text[i + 1] - '1') : values.size();
        if (number < values.size()) {
            // Inserted text is not scanned again, so a "%2" inside a value stays as it is.
            result += values.begin()[number];
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string formatted(std::string_view text, std::string_view value)
{
    return formatted(text, std::initializer_list<std::string_view>{value});
}

} // namespace orvane::DiagnosticsTexts
