/*
 * Builds the settings page of the layout switcher and keeps it in step with the module. A change
 * in the module or in the system's layouts calls update(), which takes a snapshot of the state and
 * calls rebuild() only if it differs from the snapshot last shown. rebuild() replaces the cards of
 * the current tab, while the sections for applications and words live as long as the page and are
 * merely hidden or refreshed. Controls never keep settings of their own: they write a whole
 * settings record back to the module, and its change notice closes the circle. Controls that must
 * survive their own change first write the new value into the snapshot.
 */
#include "app/switcher/SwitcherSettingsView.h"

#include "app/settings/DropWidgets.h"
#include "app/switcher/AppRulesSection.h"
#include "app/switcher/InputSources.h"
#include "app/switcher/SwitcherModule.h"
#include "app/switcher/WordListsSection.h"
#include "base/MainLoop.h"
#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/PageTabs.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsStyle.h"
#include "kit/settings_ui/SettingsSwitch.h"
#include "kit/settings_ui/ToggleRow.h"
#include "kit/system/SymbolRegistry.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace lexora {

namespace {

using orvane::SettingRow;
using orvane::SettingsCard;
using orvane::ToggleRow;
namespace Style = orvane::SettingsStyle;

constexpr int kButtonSpacing = 6;
constexpr int kSymbolSize = 14;

// The length is passed explicitly, so the view need not end in a zero byte.
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

struct TabInfo {
    SwitcherSettingsView::Tab tab;
    const char* title;
};
// The order here is the order on screen, and a position in this table is the index that PageTabs
// reports: index 2 means the applications tab. Adding or moving a tab needs a change here only,
// plus its entries below and its branch in rebuild().
constexpr TabInfo kTabs[] = {
    {SwitcherSettingsView::Tab::main, "Основное"},
    {SwitcherSettingsView::Tab::auto_, "Автоисправление"},
    {SwitcherSettingsView::Tab::apps, "Приложения"},
    {SwitcherSettingsView::Tab::words, "Слова"},
};

// Where each of the page's search entries lives.
const std::pair<SwitcherSettingsView::Tab, std::vector<std::string>> kEntryTabs[] = {
    {SwitcherSettingsView::Tab::main,
        {"Переключатель раскладки", "Исправление по клавише", "После исправления"}},
    {SwitcherSettingsView::Tab::auto_, {"Автоисправление", "Раскладки", "Пауза между нажатиями"}},
    {SwitcherSettingsView::Tab::apps, {"Приложения"}},
    {SwitcherSettingsView::Tab::words, {"Слова"}},
};

const char* sensitivitySubtitle(SwitcherSensitivity sensitivity)
{
    switch (sensitivity) {
    case SwitcherSensitivity::cautious:
        return "Только явные случаи: в другой раскладке получается слово из словаря, а набранное — "
               "бессмыслица. "
               "Рекомендуется.";
    case SwitcherSensitivity::normal:
        return "Чуть смелее: исправляет и редкие слова, если набранное выглядит неестественно.";
    case SwitcherSensitivity::bold:
        return "Исправляет всё, что в другой раскладке похоже на слово. Возможны лишние исправления.";
    }
    // Reached only by a value outside the enumerators above. The switch has no default, so a
    // compiler can warn when a new level lacks its text.
    return "";
}

const char* autoModeTitle(SwitcherSettingsView::AutoModeChoice choice)
{
    switch (choice) {
    case SwitcherSettingsView::AutoModeChoice::correct:
        return "Исправлять автоматически";
    case SwitcherSettingsView::AutoModeChoice::warn:
        return "Только предупреждать";
    case SwitcherSettingsView::AutoModeChoice::off:
        return "Ничего не делать (только по клавише)";
    }
    return "";
}

// A row of exclusive buttons, one per title; `choose` gets the pressed one's position. A screen
// reader hears them as the radio buttons of the choice `name`.
QWidget* segmented(
    const QString& name, const QStringList& titles, int current, std::function<void(int)> choose)
{
    auto* bar = new QWidget;
    bar->setAccessibleName(name);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins({});
    layout->setSpacing(0);
    // A child of the bar, so the group and its connection go away together with the buttons.
    auto* group = new QButtonGroup(bar);
    group->setExclusive(true);
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new QPushButton(titles[i]);
        button->setCheckable(true);
        // The group already keeps the choice exclusive; this flag marks the button as one of a
        // set, which is what lets accessibility report a radio button instead of a check box.
        button->setAutoExclusive(true);
        button->setChecked(i == current);
        button->setAccessibleDescription(name);
        // The id is the position in `titles`, so idClicked hands `choose` an index the caller can
        // use in its own list.
        group->addButton(button, i);
        layout->addWidget(button);
    }
    // idClicked comes from clicks, not from setChecked() above, so building the bar writes
    // nothing. A click on the button already chosen still reports its id.
    QObject::connect(
        group, &QButtonGroup::idClicked, bar, [choose = std::move(choose)](int id) { choose(id); });
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return bar;
}

// A stepper named `name` whose label reads `prefix`, the value and `suffix`; only its arrows
// change it.
QSpinBox* stepper(const QString& name, int value, int minimum, int maximum, int step, const QString& prefix,
    const QString& suffix, std::function<void(int)> set)
{
    auto* box = new QSpinBox;
    box->setAccessibleName(name);
    // The range must come before the value: a new QSpinBox ends at 99, so an idle time of 120 set
    // first would be cut to 99.
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    // Set before the signal is connected, so showing a value never writes it. A stored value
    // outside the range is shown clamped, e.g. 25 as 20 with a maximum of 20, and stays as stored
    // until an arrow is used.
    box->setValue(value);
    box->setPrefix(prefix);
    box->setSuffix(suffix);
    box->setKeyboardTracking(false);
    // The arrows are the only way to change it, as with a stepper.
    box->findChild<QLineEdit*>()->setReadOnly(true);
    QObject::connect(
        box, &QSpinBox::valueChanged, box, [set = std::move(set)](int changed) { set(changed); });
    return box;
}

// Writes one settings field: the module gets the whole changed record.
template <class T> std::function<void(T)> setter(SwitcherModule& module, T SwitcherSettings::*member)
{
    // The record is read when the control changes, not when it is built, so changes made to other
    // fields in between are kept. The module is held by reference and must outlive the control.
    return [&module, member](T value) {
        SwitcherSettings settings = module.settings();
        settings.*member = value;
        module.setSettings(settings);
    };
}

QLabel* secondaryText(const QString& text)
{
    auto* label = Style::label(text, Style::kRowTitleFont, QFont::Normal, "secondary");
    label->setWordWrap(true);
    return label;
}

// Equal stretches on both sides centre the content at its own width instead of letting it fill the
// row.
QWidget* withStretch(QWidget* content)
{
    auto* frame = new QWidget;
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins({});
    layout->addStretch(1);
    layout->addWidget(content);
    layout->addStretch(1);
    return frame;
}

} // namespace

// Everything the cards draw from, compared field by field. A card that starts to show something
// new needs it added here, or a change of it alone would leave the old card on screen. The rules
// are absent on purpose of cost: update() compares them separately, because they concern only the
// two lasting sections.
struct SwitcherSettingsView::Shown {
    bool enabled = false;
    Tab tab = Tab::main;
    SwitcherSettings settings;
    std::optional<std::string> problem;
    std::optional<std::string> secureInputOwner;
    std::optional<std::string> lastCorrection;
    bool paused = false;
    std::vector<KeyLayout> layouts;
    bool operator==(const Shown&) const = default;
};

SwitcherSettingsView::SwitcherSettingsView(SwitcherModule& module, InputSources* sources,
    HotkeyFieldFactory hotkeyField, platform::ApplicationList& applications, QWidget* parent)
    : orvane::SettingsPage(parent)
    , module_(module)
    , sources_(sources)
    , hotkeyField_(std::move(hotkeyField))
{
    setObjectName("switcherPage");
    QStringList titles;
    for (const TabInfo& info : kTabs)
        titles << info.title;
    // The callback gets a position and looks it up in kTabs, the same table that gave the titles,
    // so the two cannot drift apart.
    tabs_ = new orvane::PageTabs(titles, 0, [this](int index) { setTab(kTabs[index].tab); });
    tabs_->setObjectName("switcherTabs");
    tabBar_ = withStretch(tabs_);
    addWidget(tabBar_);

    cards_ = new QWidget;
    auto* cardsLayout = new QVBoxLayout(cards_);
    cardsLayout->setContentsMargins({});
    cardsLayout->setSpacing(Style::kPageSpacing);
    addWidget(cards_);

    // Both sections share this pair of functions: they read the current rules from the module and
    // hand back a whole changed set, so neither holds a copy that could overwrite the other's edit
    // by itself.
    Binding<LayoutRules> rules{[this] { return module_.rules(); },
        [this](LayoutRules value) { module_.setRules(std::move(value)); }};
    appRules_ = new AppRulesSection(rules, applications);
    wordLists_ = new WordListsSection(rules);
    addWidget(appRules_);
    addWidget(wordLists_);
    // Their titles are also the tabs': the search leads to the sections.
    tag(appRules_, "Приложения");
    tag(wordLists_, "Слова");

    // Subscribed only after the tabs, the card container and both sections exist, since update()
    // touches all of them.
    moduleChanges_ = module_.subscribe([this] { update(); });
    if (sources_)
        layoutChanges_ = sources_->subscribeLayouts([this](const std::vector<KeyLayout>&) { update(); });
    // No snapshot exists yet, so this first call always builds the cards.
    update();
}

// Defaulted here and not in the class, because destroying shown_ needs the full definition of
// Shown, which only this source file has.
SwitcherSettingsView::~SwitcherSettingsView() = default;

void SwitcherSettingsView::reveal(const QString& title)
{
    // While the switcher is off its switch is all there is, and what the user needs first.
    if (!module_.isEnabled()) {
        orvane::SettingsPage::reveal(QStringLiteral("Переключатель раскладки"));
        return;
    }
    // Cards exist only for the current tab, so the right tab must be built before the base class
    // looks for the title. For example, \"Пауза между нажатиями\" selects the automatic tab, whose
    // tuning card carries that tag. A title not in the table leaves the tab as it is.
    for (const auto& [tab, entries] : kEntryTabs)
        if (std::ranges::find(entries, title.toStdString()) != entries.end())
            setTab(tab);
    orvane::SettingsPage::reveal(title);
}

void SwitcherSettingsView::setTab(Tab tab)
{
    // The tab is part of the snapshot, so choosing the current tab again compares equal and leaves
    // the cards alone.
    tab_ = tab;
    update();
}

void SwitcherSettingsView::showEvent(QShowEvent* event)
{
    orvane::SettingsPage::showEvent(event);
    // The layouts may have changed while the page was hidden. With the switcher off no card shows
    // them, so nothing is asked for.
    if (module_.isEnabled() && sources_)
        sources_->refresh();
}

// Folds two stored fields into one choice of three. A disabled switch wins over the action:
// disabled with `warn` stored still reads as `off`.
SwitcherSettingsView::AutoModeChoice SwitcherSettingsView::autoMode(const SwitcherSettings& settings)
{
    if (!settings.autoEnabled)
        return AutoModeChoice::off;
    return settings.autoAction == AutoAction::warn ? AutoModeChoice::warn : AutoModeChoice::correct;
}

// Turns one choice into full records to be saved in order, each differing from the one before in
// at most one field. From disabled with `correct` stored, choosing `warn` gives enabled with
// `correct`, then enabled with `warn`. Choosing `off` gives a single record and keeps the stored
// action.
std::vector<SwitcherSettings> SwitcherSettingsView::autoModeSteps(
    SwitcherSettings settings, AutoModeChoice choice)
{
    std::vector<SwitcherSettings> steps;
    settings.autoEnabled = choice != AutoModeChoice::off;
    steps.push_back(settings);
    if (choice != AutoModeChoice::off) {
        settings.autoAction = choice == AutoModeChoice::warn ? AutoAction::warn : AutoAction::correct;
        steps.push_back(settings);
    }
    return steps;
}

std::string SwitcherSettingsView::layoutTitle(const std::optional<std::string>& id,
    const std::optional<std::string>& automatic, const std::vector<KeyLayout>& options)
{
    // An id that matches none of the options, such as that of a layout since removed, falls
    // through to the automatic title, as does no id at all.
    if (id)
        for (const KeyLayout& layout : options)
            if (layout.id() == *id)
                return layout.name();
    // The parentheses name the layout the automatic choice currently yields; with none the title
    // reads \"Автоматически (—)\".
    return "Автоматически (" + automatic.value_or("—") + ")";
}

std::vector<orvane::SettingsCard*> SwitcherSettingsView::cards() const
{
    std::vector<SettingsCard*> out;
    QLayout* layout = cards_->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto* card = dynamic_cast<SettingsCard*>(layout->itemAt(i)->widget()))
            out.push_back(card);
    // isVisibleTo() asks whether the section would show if the page did, so the answer is right
    // even while the page itself is hidden. isVisible() would then leave the section out.
    if (appRules_->isVisibleTo(content()))
        out.push_back(appRules_);
    if (wordLists_->isVisibleTo(content()))
        out.push_back(wordLists_);
    return out;
}

bool SwitcherSettingsView::isPaused() const
{
    const auto& until = module_.pausedUntil();
    // An end that has passed counts as no pause. A pause until restart is stored as the largest
    // time point, so it passes this test at every moment.
    return until && *until > base::mainLoop().wallNow();
}

std::vector<KeyLayout> SwitcherSettingsView::layouts() const
{
    return sources_ ? sources_->layouts() : std::vector<KeyLayout>{};
}

// Rebuilds the cards only when something they show changed, so that a control in use is not
// replaced by a change it does not show.
void SwitcherSettingsView::update()
{
    auto shown = std::make_unique<Shown>(Shown{module_.isEnabled(), tab_, module_.settings(),
        module_.problem(), module_.secureInputOwner(), module_.lastCorrection(), isPaused(), layouts()});
    if (!shown_ || !(*shown_ == *shown)) {
        // Stored before rebuild(), which reads the new state from shown_.
        shown_ = std::move(shown);
        rebuild();
    }
    if (module_.rules() != shownRules_) {
        // Recorded before the refreshes, so that if one of them leads back to update(), the rules
        // already match and the sections are not refreshed again.
        shownRules_ = module_.rules();
        appRules_->refresh();
        wordLists_->refresh();
    }
}

// Writes a field whose control already shows the new value: recording it as shown keeps that control,
// so a switch toggled by key keeps the focus and a held stepper arrow keeps stepping.
template <class T> std::function<void(T)> SwitcherSettingsView::inPlace(T SwitcherSettings::*member)
{
    return [this, member](T value) {
        // The snapshot must change before the module does. If an arrow moves keyDelayMs from 4 to
        // 5, shown_ takes 5 first, so the update() that follows the save compares 5 with 5 and
        // keeps the stepper. Use this only for fields that alter nothing else on the same tab; a
        // field that changes another row needs setter(), which lets the rebuild happen. Controls
        // are created in rebuild(), so shown_ is set by the time one calls this.
        shown_->settings.*member = value;
        setter(module_, member)(value);
    };
}

void SwitcherSettingsView::rebuild()
{
    const bool enabled = shown_->enabled;
    tabBar_->setVisible(enabled);
    // The tab may have been chosen by reveal() and not by a press, so the bar is told which one is
    // current.
    for (size_t i = 0; i < std::size(kTabs); ++i) {
        if (kTabs[i].tab == tab_)
            tabs_->setCurrent(int(i));
    }

    QLayout* layout = cards_->layout();
    // The old cards leave the layout before new ones are added. The handler of one of their
    // controls may still be running, since a write to the module can lead back here, so deleting
    // them at once would pull the control from under its own signal.
    dropWidgetsLater(layout);
    // While the switcher is off the status card is shown whatever the tab is. tab_ itself is kept,
    // so switching on again returns to the same tab.
    if (tab_ == Tab::main || !enabled)
        layout->addWidget(statusSection());
    if (enabled && tab_ == Tab::main) {
        layout->addWidget(manualSection());
        layout->addWidget(afterSection());
    }
    if (enabled && tab_ == Tab::auto_) {
        // The list of layouts and the pair chosen from it come from the same snapshot, so the
        // names on the card agree with each other.
        auto current = shown_->layouts;
        layout->addWidget(autoSection());
        layout->addWidget(layoutsSection(current, module_.pair(current)));
        layout->addWidget(tuningSection());
    }
    // The applications and words tabs have no cards; hiding the empty container keeps it from
    // taking up spacing above their section.
    cards_->setVisible(layout->count() > 0);
    appRules_->setVisible(enabled && tab_ == Tab::apps);
    wordLists_->setVisible(enabled && tab_ == Tab::words);
}

SettingsCard* SwitcherSettingsView::statusSection()
{
    auto* card = new SettingsCard(std::nullopt, std::nullopt);
    card->setObjectName("statusCard");
    const bool enabled = module_.isEnabled();
    card->addRow(new ToggleRow("Переключатель раскладки",
        QString(
            "Исправляет текст, набранный не в той раскладке: «ghbdtn» → «привет», «руддщ» → «hello». "
            "Набранное хранится только в памяти, забывается через %1 с без набора и никуда не отправляется")
            .arg(module_.settings().idleResetSeconds),
        enabled, [this](bool on) { module_.setEnabled(on); }));
    // The problem is shown even with the switcher off, but the retry button appears only when it
    // is on, since there is nothing to restart otherwise.
    if (const auto& problem = module_.problem()) {
        QWidget* retry = nullptr;
        if (enabled) {
            auto* button = new orvane::PillButton("Попробовать снова");
            button->setObjectName("retrySwitcher");
            connect(button, &QAbstractButton::clicked, this, [this] {
                // Checked again at the moment of the click, because the switcher may have been
                // turned off since the button was built, and start() must not bring it back.
                if (!module_.isEnabled())
                    return;
                module_.stop();
                module_.start();
            });
            retry = button;
        }
        card->addRow(new SettingRow("Не запустился", std::nullopt, qt(*problem), retry));
    }
    // Three cases: no value means secure input is off and no row is added; an empty name means its
    // holder could not be named, so the text goes without parentheses; otherwise the name is put
    // in them.
    if (const auto& owner = module_.secureInputOwner(); enabled && owner) {
        QString text = "Сейчас включён защищённый ввод";
        if (!owner->empty())
            text += " (" + qt(*owner) + ")";
        text += " — пока он включён, система скрывает нажатия клавиш, исправление не работает.";
        auto* lock = new QLabel;
        // Drawn for the pixel ratio of this screen, so the icon stays sharp on a dense display.
        lock->setPixmap(orvane::SymbolRegistry::pixmap(
            "lock.fill", kSymbolSize, Style::orange(palette()), devicePixelRatioF()));
        card->addRow(new SettingRow("Защищённый ввод", std::nullopt, text, lock));
    }
    return card;
}

SettingsCard* SwitcherSettingsView::manualSection()
{
    auto* card = new SettingsCard("Исправление по клавише",
        "Клавишей может быть сочетание, короткое нажатие модификатора или двойное — например, Shift Shift: "
        "нажми «+» и дважды коснись Shift. Выделенный текст исправляется всегда целиком и «как набран»: "
        "знаки, "
        "прилипшие к словам, тоже переводятся (\"ghbdtn → «Эпривет»). Ошибся — нажми ещё раз, вернётся как "
        "было. "
        "«Недавно набранное» — с последнего клика, стрелки, Enter или смены приложения.");
    card->setObjectName("manualCard");
    const SwitcherSettings& settings = module_.settings();
    auto scopeTitle = [](ManualScope scope) { return qt(title(scope)); };
    // Without a factory the row gets no control and still shows its title.
    auto hotkey = [this](LayoutCommand command) {
        return hotkeyField_ ? hotkeyField_(HotkeyTarget::layout(command)) : nullptr;
    };
    card->addRow(new SettingRow("Клавиша", std::nullopt, std::nullopt, hotkey(LayoutCommand::convert)));
    // The pickers on this card write through setter(), not inPlace(), so the snapshot differs
    // after a choice and the card is built anew from the stored value.
    card->addRow(new SettingRow("Если ничего не выделено", std::nullopt, std::nullopt,
        orvane::menuPicker(settings.manualScope, allCases<ManualScope>(), scopeTitle,
            setter(module_, &SwitcherSettings::manualScope))));
    card->addRow(
        new SettingRow("Вторая клавиша", std::nullopt, std::nullopt, hotkey(LayoutCommand::convertAlt)));
    card->addRow(new SettingRow("Она исправляет", std::nullopt, std::nullopt,
        orvane::menuPicker(settings.altScope, allCases<ManualScope>(), scopeTitle,
            setter(module_, &SwitcherSettings::altScope))));
    card->addRow(new SettingRow("Повторное нажатие", std::nullopt, std::nullopt,
        orvane::menuPicker(
            settings.repeatBehavior, allCases<RepeatBehavior>(),
            [](RepeatBehavior b) { return qt(title(b)); },
            setter(module_, &SwitcherSettings::repeatBehavior))));
    card->addRow(new ToggleRow("Оставлять исправленный текст выделенным", std::nullopt,
        settings.selectAfterConversion, inPlace(&SwitcherSettings::selectAfterConversion)));
    return card;
}

SettingsCard* SwitcherSettingsView::tuningSection()
{
    // The credit names the word sources the language models are really built from.
    auto* card = new SettingsCard("Тонкая настройка",
        "Увеличь паузу, если в каком-то приложении исправленный текст печатается с пропусками.\n\n"
        "Словари: словоформы Hunspell (SCOWL, hunspell-ru, hunspell-uk) и частоты слов по свободным текстам "
        "пакетов Debian (документация, справка, man-страницы); источники и лицензии перечислены в README.");
    card->setObjectName("tuningCard");
    auto* pause = new SettingRow("Пауза между нажатиями при исправлении", std::nullopt, std::nullopt,
        stepper("Пауза между нажатиями при исправлении", module_.settings().keyDelayMs, 0, 20, 1, "", " мс",
            inPlace(&SwitcherSettings::keyDelayMs)));
    // The search entry is shorter than the row's title, so the row needs this tag to be found. The
    // text must match the one in kEntryTabs.
    tag(pause, "Пауза между нажатиями");
    card->addRow(pause);
    return card;
}

// The set of rows depends on the mode: warning rows appear only for `warn`, undo rows only for
// `correct`, and the tuning of detection for both. Fields that change other rows are therefore
// written through `edit`, which allows a rebuild, and the rest through inPlace().
SettingsCard* SwitcherSettingsView::autoSection()
{
    auto* card = new SettingsCard("Автоисправление",
        "Предупреждение: на первом слове не в той раскладке — звук (если включён) и плашка у курсора. "
        "Печатать "
        "можно дальше в любой раскладке: плашка остаётся короткой («ghbdtn rfr → привет как», при длинном "
        "тексте "
        "— «Исправить раскладку · 7 слов»). Клик по ней или клавиша исправления переводят всё, что набрано с "
        "того "
        "слова; уже правильные слова не меняются. Закрыть — ×; сама уходит после Enter, клика мимо, смены "
        "программы или паузы в наборе.\n\n"
        "Enter никогда не запускает исправление — сообщение не уйдёт с изменённым словом. В терминалах и "
        "редакторах кода по умолчанию только ручной режим (см. «Приложения»).\n\n"
        "Уверенность: «Осторожно» — только явные случаи (рекомендуется), «Обычно» — и редкие слова, если "
        "набранное выглядит неестественно, «Смело» — всё, что в другой раскладке похоже на слово.");
    card->setObjectName("autoCard");
    const SwitcherSettings& settings = module_.settings();
    // Generic over the member pointer, so one lambda serves fields of different types.
    auto edit = [this](auto member) { return setter(module_, member); };

    const std::vector<AutoModeChoice> choices
        = {AutoModeChoice::correct, AutoModeChoice::warn, AutoModeChoice::off};
    card->addRow(new SettingRow("Слово набрано не в той раскладке", std::nullopt, std::nullopt,
        orvane::menuPicker(
            autoMode(settings), choices, [](AutoModeChoice c) { return QString(autoModeTitle(c)); },
            [this](AutoModeChoice choice) {
                // All steps are computed from the settings as they were before the first save, and
                // each is a complete record, so the second does not depend on what the first one
                // set off.
                for (const SwitcherSettings& step : autoModeSteps(module_.settings(), choice))
                    module_.setSettings(step);
            })));

    if (settings.autoEnabled && settings.autoAction == AutoAction::warn) {
        card->addRow(new ToggleRow("Подсказка у курсора с исправлением по клику («ghbdtn → привет»)",
            std::nullopt, settings.warnShowsHint, edit(&SwitcherSettings::warnShowsHint)));
        auto* sound = new orvane::SettingsSwitch(orvane::SettingsSwitch::Size::small);
        sound->setAccessibleName("Звук при предупреждении");
        sound->setChecked(settings.warnSound);
        connect(sound, &QAbstractButton::toggled, this,
            [set = edit(&SwitcherSettings::warnSound)](bool on) { set(on); });
        std::optional<QString> warning;
        // This depends on both switches above, which is why neither is written in place: turning
        // off the second of the two must redraw the row with the warning.
        if (!settings.warnShowsHint && !settings.warnSound)
            warning = "Без подсказки и звука предупреждать нечем — включи хотя бы одно.";
        card->addRow(new SettingRow("Звук при предупреждении", std::nullopt, warning, sound));
    }

    if (settings.autoEnabled) {
        auto sensitivities = allCases<SwitcherSensitivity>();
        QStringList titles;
        // Stays at the first button if the stored level is not among the listed ones.
        int current = 0;
        for (size_t i = 0; i < sensitivities.size(); ++i) {
            titles << qt(title(sensitivities[i]));
            if (sensitivities[i] == settings.sensitivity)
                current = int(i);
        }
        // The choice goes through a rebuild because the subtitle of this row describes the chosen
        // level. The list is captured by copy, since the local one is gone when a button is
        // pressed.
        auto* picker = segmented("Уверенность", titles, current,
            [set = edit(&SwitcherSettings::sensitivity), sensitivities](int index) {
                set(sensitivities[size_t(index)]);
            });
        picker->setObjectName("sensitivity");
        card->addRow(new SettingRow(
            "Уверенность", QString(sensitivitySubtitle(settings.sensitivity)), std::nullopt, picker));
        // The value reads as part of a phrase: 3 is shown as \"короче 3 букв\".
        card->addRow(new SettingRow("Не трогать короткие слова", std::nullopt, std::nullopt,
            stepper("Не трогать короткие слова", settings.minWordLength, 2, 6, 1, "короче ", " букв",
                inPlace(&SwitcherSettings::minWordLength))));
        card->addRow(new ToggleRow("Короткие слова исправлять вместе со следующим («f yt pyf» → «а не знаю»)",
            std::nullopt, settings.fixShortWords, inPlace(&SwitcherSettings::fixShortWords)));
        card->addRow(new ToggleRow("Сверяться с системным словарём (точнее на редких словах)", std::nullopt,
            settings.useSystemSpellChecker, inPlace(&SwitcherSettings::useSystemSpellChecker)));
        if (settings.autoAction == AutoAction::correct) {
            card->addRow(new ToggleRow("Backspace сразу после исправления — отменить его", std::nullopt,
                settings.undoWithBackspace, inPlace(&SwitcherSettings::undoWithBackspace)));
            // \"Дважды\" is plain text that matches kLearnAtUndo, which is 2 in the module;
            // changing that constant means changing this title too.
            card->addRow(new ToggleRow("Слово, исправление которого отменил дважды, больше не трогать",
                std::nullopt, settings.learnFromUndo, inPlace(&SwitcherSettings::learnFromUndo)));
        }
        // Each arrow adds or takes 5 to the present value and stops at the ends: 12 becomes 17,
        // and 118 becomes 120. The status card quotes the same number, but it is on another tab
        // and is built anew when that tab opens, so writing in place leaves no stale text.
        card->addRow(new SettingRow("Забывать набранное без набора", std::nullopt, std::nullopt,
            stepper("Забывать набранное без набора", settings.idleResetSeconds, 5, 120, 5, "через ", " с",
                inPlace(&SwitcherSettings::idleResetSeconds))));
    }

    auto hotkey = [this](LayoutCommand command) {
        return hotkeyField_ ? hotkeyField_(HotkeyTarget::layout(command)) : nullptr;
    };
    // These two rows stay in every mode, so the key that toggles automatic correction can be set
    // even while it is off.
    card->addRow(new SettingRow(
        "Вкл/выкл автоисправление", std::nullopt, std::nullopt, hotkey(LayoutCommand::toggleAuto)));
    card->addRow(new SettingRow(
        "Отменить последнее исправление", std::nullopt, std::nullopt, hotkey(LayoutCommand::undo)));

    // One row or the other, never both: during a pause only resuming is offered, so a new length
    // cannot be picked until the current pause is over.
    if (isPaused()) {
        auto* resume = new orvane::PillButton("Продолжить", true);
        resume->setObjectName("resumeAuto");
        connect(resume, &QAbstractButton::clicked, this, [this] { module_.resume(); });
        card->addRow(new SettingRow("Автоисправление на паузе", std::nullopt, std::nullopt, resume));
    } else {
        auto* buttons = new QWidget;
        auto* layout = new QHBoxLayout(buttons);
        layout->setContentsMargins({});
        layout->setSpacing(kButtonSpacing);
        // No number of minutes stands for a pause until restart, as pause() expects. Each click
        // handler keeps its own copy of the minutes, because this table ends with the function.
        const std::pair<const char*, std::optional<int>> pauses[]
            = {{"15 мин", 15}, {"1 час", 60}, {"До перезапуска", std::nullopt}};
        for (const auto& [text, minutes] : pauses) {
            auto* button = new orvane::PillButton(text);
            connect(button, &QAbstractButton::clicked, this, [this, minutes] { module_.pause(minutes); });
            layout->addWidget(button);
        }
        card->addRow(new SettingRow("Пауза", std::nullopt, std::nullopt, buttons));
    }
    // Its title is also the tab's: the search leads to the card.
    tag(card, "Автоисправление");
    return card;
}

SettingsCard* SwitcherSettingsView::layoutsSection(
    const std::vector<KeyLayout>& layouts, const std::vector<KeyLayout>& pair)
{
    auto* card = new SettingsCard("Раскладки",
        "Автоисправление работает внутри этой пары и умеет русский ↔ английский. Ручное исправление работает "
        "с "
        "любыми раскладками; если их больше двух, повторное нажатие может перебирать их по кругу.");
    card->setObjectName("layoutsCard");
    QStringList names;
    std::vector<KeyLayout> latin, others;
    // Everything that is not Latin goes to the second list, whatever its script. English, Russian
    // and Ukrainian layouts give one Latin option and two others, while the row of names lists all
    // three.
    for (const KeyLayout& layout : layouts) {
        names << qt(layout.name());
        (layout.script() == LayoutScript::latin ? latin : others).push_back(layout);
    }
    std::optional<QString> warning;
    if (layouts.size() < 2)
        warning = "В системе включена одна раскладка. Добавь вторую в настройках клавиатуры системы.";
    card->addRow(
        new SettingRow("Включены в системе", std::nullopt, warning, secondaryText(names.join(", "))));
    // The module may return fewer than two layouts, so a missing one becomes no value, which the
    // picker shows as a dash. Position 0 is used for the Latin side and 1 for the other.
    auto nameAt = [&](size_t i) { return i < pair.size() ? std::optional(pair[i].name()) : std::nullopt; };
    card->addRow(new SettingRow("Латинская для автоисправления", std::nullopt, std::nullopt,
        layoutPicker(&SwitcherSettings::latinLayoutID, nameAt(0), latin)));
    card->addRow(new SettingRow("Вторая для автоисправления", std::nullopt, std::nullopt,
        layoutPicker(&SwitcherSettings::otherLayoutID, nameAt(1), others)));
    return card;
}

QWidget* SwitcherSettingsView::layoutPicker(std::optional<std::string> SwitcherSettings::*field,
    const std::optional<std::string>& automatic, std::vector<KeyLayout> options)
{
    // The empty id comes first and means the automatic choice; saving it clears the field, so the
    // module picks the layout itself.
    std::vector<std::optional<std::string>> ids = {std::nullopt};
    for (const KeyLayout& layout : options)
        ids.emplace_back(layout.id());
    // The title function holds its own copies of the options and the automatic name, so it stays
    // valid if the menu asks for titles after this call has returned.
    return orvane::menuPicker(
        module_.settings().*field, ids,
        [automatic, options](
            const std::optional<std::string>& id) { return qt(layoutTitle(id, automatic, options)); },
        setter(module_, field));
}

SettingsCard* SwitcherSettingsView::afterSection()
{
    auto* card = new SettingsCard("После исправления", std::nullopt);
    card->setObjectName("afterCard");
    const SwitcherSettings& settings = module_.settings();
    card->addRow(new ToggleRow("Переключать раскладку системы на исправленную", std::nullopt,
        settings.switchSystemLayout, inPlace(&SwitcherSettings::switchSystemLayout)));
    card->addRow(new ToggleRow("Показывать подсказку у курсора («ghbdtn → привет»)", std::nullopt,
        settings.showHUD, inPlace(&SwitcherSettings::showHUD)));
    card->addRow(
        new ToggleRow("Звук", std::nullopt, settings.playSound, inPlace(&SwitcherSettings::playSound)));
    // The last correction is part of the snapshot, so the row appears, changes or goes with the
    // module's value. The text wraps, so a long correction does not widen the page.
    if (const auto& last = module_.lastCorrection())
        card->addRow(
            new SettingRow("Последнее исправление", std::nullopt, std::nullopt, secondaryText(qt(*last))));
    return card;
}

} // namespace lexora
