/*
 * Builds the list of entries that the settings search looks through. A fixed table of settings is
 * made once, and items() joins it with the current actions and snippets, dropping repeated
 * identities as it goes. The joined list is a snapshot, so a caller that keeps it has to ask again
 * after a store changes.
 */
#include "app/settings/SettingsSearch.h"

#include "app/runtime/AppModel.h"
#include "core/actions/AIAction.h"
#include "core/snippets/Snippet.h"
#include "kit/diagnostics/ErrorReporter.h"

#include <string_view>
#include <unordered_set>

namespace lexora::SettingsSearch {

namespace {

// The item's last member is left empty, as no entry made here has a value for it.
Item entry(SettingsSection section, std::string title, std::optional<std::string> subtitle,
    std::vector<std::string> keywords)
{
    return Item{section, std::move(title), std::move(subtitle), std::move(keywords), {}};
}

// A search result leads to its setting: one that this build does not show is not offered. A
// build without an endpoint for error reports has no switch for sending them.
std::vector<Item> withoutAbsent(std::vector<Item> list)
{
    // The entry is recognised by its exact title, so this literal and the one in fixed() must be
    // changed together. If they differ, nothing is erased and the search offers a switch that is
    // absent.
    if (!orvane::ErrorReporter::isConfigured())
        std::erase_if(list, [](const Item& item) { return item.title == "Отправлять отчёты об ошибках"; });
    return list;
}

} // namespace

// The list is a function-local static: the first call builds and filters it, and later calls
// return the same vector. The check for error reports is therefore made once, and configuring them
// after that call does not bring the entry back. As the vector is const and stays in place,
// items() can keep views into its titles.
const std::vector<Item>& fixed()
{
    using enum SettingsSection;
    // Keywords naming things a Linux user does not have are neutral words instead: the file
    // manager, our own crash reports and updater, the model that runs on the computer itself.
    static const std::vector<Item> list = withoutAbsent({
        entry(general, "Запускать при входе в систему", std::nullopt, {"автозапуск", "вход"}),
        entry(general, "Папка с данными", "Действия, сниппеты и настройки",
            {"папка", "данные", "файловый менеджер"}),
        entry(general, "Журнал работы", std::nullopt, {"лог", "журнал", "диагностика"}),
        entry(general, "Отправлять отчёты об ошибках", std::nullopt, {"отчёт", "сбой", "ошибки"}),
        entry(
            general, "Первоначальная настройка", std::nullopt, {"знакомство", "приветствие", "пройти снова"}),
        entry(panel, "Открыть панель", std::nullopt, {"клавиша", "панель"}),
        entry(panel, "Где открывать", "У выделенного, у мыши, по центру, в запомненном месте",
            {"расположение", "позиция", "магнит", "поле ввода", "по центру"}),
        entry(panel, "Запомненное место", std::nullopt, {"сбросить", "перетащить"}),
        entry(hotkeys, "Горячие клавиши", "Панель, эмодзи, ИИ-действия, раскладка",
            {"клавиша", "сочетание", "shortcut"}),
        entry(permissions, "Специальные возможности", std::nullopt, {"доступ", "разрешение", "at-spi"}),
        entry(permissions, "Отслеживание клавиш", std::nullopt, {"разрешение", "клавиатура", "xinput"}),
        entry(about, "Версия", std::nullopt, {"о программе"}),
        entry(about, "Что нового", std::nullopt, {"изменения", "история", "обновление"}),
        entry(about, "Проверять обновления автоматически", std::nullopt,
            {"обновление", "версия", "update", "автообновление"}),
        entry(ai, "Ключ API Anthropic", std::nullopt, {"ключ", "api", "anthropic", "claude"}),
        entry(ai, "Модель по умолчанию", std::nullopt,
            {"модель", "claude", "opus", "sonnet", "haiku", "новейшая"}),
        entry(ai, "Модель на устройстве", std::nullopt, {"локальная", "без интернета", "бесплатно"}),
        entry(actions, "Новое действие", std::nullopt, {"промпт", "действие"}),
        entry(snippets, "Новый сниппет", std::nullopt, {"ключевое слово", "шаблон"}),
        entry(emoji, "Открыть эмодзи", std::nullopt, {"клавиша", "смайл"}),
        entry(emoji, "Закреплённые", std::nullopt, {"эмодзи", "избранные"}),
        entry(emoji, "Часто используемые", std::nullopt, {"эмодзи", "сбросить"}),
        entry(switcher, "Переключатель раскладки", std::nullopt, {"раскладка", "ghbdtn", "включить"}),
        entry(switcher, "Исправление по клавише", "Клавиша, вторая клавиша, повторное нажатие",
            {"shift", "клавиша", "выделенный текст"}),
        entry(switcher, "После исправления", "Раскладка системы, подсказка, звук", {"звук", "подсказка"}),
        entry(switcher, "Автоисправление", "Исправлять, предупреждать или ничего",
            {"автоматически", "предупреждать", "уверенность", "пауза", "backspace"}),
        entry(switcher, "Раскладки", std::nullopt, {"латинская", "пара", "источники ввода"}),
        entry(switcher, "Пауза между нажатиями", std::nullopt, {"тонкая настройка", "пропуски"}),
        entry(switcher, "Приложения", "Только вручную, выключено, способ замены",
            {"терминал", "код", "правила"}),
        entry(switcher, "Слова", "Никогда не исправлять, всегда исправлять, запомненные",
            {"словарь", "исключения"}),
        entry(translation, "Основной язык", std::nullopt, {"язык", "перевод", "перевести"}),
        entry(translation, "Второй язык", std::nullopt, {"язык", "перевод"}),
        entry(currencies, "Конвертировать в", std::nullopt, {"валюта", "курс", "eur", "usd", "rub"}),
        entry(currencies, "Добавить валюту", std::nullopt, {"валюта", "код"}),
    });
    return list;
}

// Reads both stores at the moment of the call. SettingsView subscribes to the same two stores and
// drops its kept result when either one changes.
std::vector<Item> items(AppModel& app) { return items(app.actions.all.get(), app.snippets.all.get()); }

// Order decides which duplicate wins: settings come first, then actions, then snippets, each in
// its given order. An entry is appended when its identity is new to the set, and a later one with
// the same identity is skipped.
std::vector<Item> items(const std::vector<AIAction>& actions, const std::vector<Snippet>& snippets)
{
    // Built anew at every keystroke: an identity is checked before its entry is made, on views of
    // titles that outlive the call, so that no entry is made, named or moved only to be dropped.
    struct Identity {
        // The section is part of the identity, so an action titled "mail" and a snippet with the
        // keyword "mail" both stay in the list.
        SettingsSection section;
        // Points into the fixed list or into the caller's vectors, not into `joined`. Those
        // vectors must stay unchanged until the function returns.
        std::string_view title;
        // Compares the section and the characters of the title, not where the text is stored.
        bool operator==(const Identity&) const = default;
    };
    struct IdentityHash {
        size_t operator()(const Identity& identity) const
        {
            // Mixing in the section separates equal titles: with a title hash h, an action gives h
            // ^ 6 and a snippet h ^ 7. Hash collisions do no harm, since the set also checks
            // equality.
            return std::hash<std::string_view>{}(identity.title) ^ size_t(identity.section);
        }
    };
    std::unordered_set<Identity, IdentityHash> seen;
    const std::vector<Item>& settings = fixed();
    // The sum is an upper bound, reached when there are no duplicates. With 3 actions and 2
    // snippets it is the fixed count plus 5, so neither the set nor the vector has to grow during
    // the loops.
    seen.reserve(settings.size() + actions.size() + snippets.size());
    std::vector<Item> joined;
    joined.reserve(settings.size() + actions.size() + snippets.size());
    // insert() reports in `second` whether the identity was new, so one lookup both tests and
    // records it.
    for (const Item& setting : settings)
        if (seen.insert({setting.section, setting.title}).second)
            joined.push_back(setting);
    // The fixed table has an entry in this section too: a user's action titled exactly "Новое
    // действие" is taken for a duplicate and gets no entry of its own.
    for (const AIAction& action : actions)
        if (seen.insert({SettingsSection::actions, action.title}).second)
            joined.push_back(entry(SettingsSection::actions, action.title, "Действие", {"промпт"}));
    // A snippet is identified by its keyword, not its text. Two snippets sharing a keyword yield
    // one entry, that of the first.
    for (const Snippet& snippet : snippets)
        if (seen.insert({SettingsSection::snippets, snippet.keyword}).second)
            joined.push_back(entry(SettingsSection::snippets, snippet.keyword, "Сниппет", {}));
    return joined;
}

} // namespace lexora::SettingsSearch
