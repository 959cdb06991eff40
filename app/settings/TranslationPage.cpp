/*
 * Builds a card with one picker per language setting. A choice in a picker is written straight to
 * its setting, and a subscription brings changes of the setting back into the picker. Nothing here
 * keeps the two languages different.
 */
#include "app/settings/TranslationPage.h"

#include "app/stores/SettingsStore.h"
#include "core/actions/Language.h"
#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"

namespace lexora {

namespace {

QString languageTitle(const std::string& id)
{
    for (const Language& language : Language::all())
        if (language.id == id)
            return QString::fromStdString(language.name);
    // An id that is not offered stays visible as its own title.
    return QString::fromStdString(id);
}

void showLanguage(orvane::MenuPicker* picker, const std::string& id)
{
    // Stays -1 for an id not in the list: no option is then marked, and the title passed below
    // shows the id.
    int current = -1;
    const auto& all = Language::all();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].id == id)
            current = int(i);
    picker->setOptions(picker->titles(), current, languageTitle(id));
}

} // namespace

orvane::MenuPicker* TranslationPage::languagePicker(StoredSetting<std::string>& language)
{
    std::vector<std::string> ids;
    for (const Language& offered : Language::all())
        ids.push_back(offered.id);
    // The setting is captured by reference and must outlive the picker.
    return orvane::menuPicker(
        language.get(), ids, languageTitle, [&language](const std::string& id) { language.set(id); });
}

TranslationPage::TranslationPage(SettingsStore& settings, QWidget* parent)
    : orvane::SettingsPage(parent)
{
    auto* card = new orvane::SettingsCard(std::nullopt,
        QStringLiteral("Действие «Перевести»: текст на основном языке переводится на второй, любой другой — "
                       "на основной."));
    struct Row {
        const char* title;
        const char* name;
        StoredSetting<std::string>& setting;
    };
    for (const Row& row : {Row{"Основной язык", "translationMain", settings.language},
             Row{"Второй язык", "translationSecond", settings.language2}}) {
        auto* picker = languagePicker(row.setting);
        picker->setObjectName(row.name);
        card->addRow(
            new orvane::SettingRow(QString::fromUtf8(row.title), std::nullopt, std::nullopt, picker));
        // `subscriptions_` is destroyed before the base class deletes its child widgets, so the
        // callback does not meet a deleted picker.
        subscriptions_.push_back(
            row.setting.subscribe([picker](const std::string& id) { showLanguage(picker, id); }));
    }
    addWidget(card);
}

} // namespace lexora
