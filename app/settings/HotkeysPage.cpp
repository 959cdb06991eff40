/*
 * Builds the Hotkeys page: a search field and a category menu above up to three cards, whose rows
 * each carry the hotkey field of one target. The query, the category and the store's list of
 * actions all feed cards(), which makes a whole new column for the slot; rows are not patched in
 * place. Fixed rows come from two static tables. Action rows come from the store by way of
 * shownActions_, which the lazy rows read by index. An action's switch saves to the store, and the
 * subscription rebuilds the cards whenever the list changes.
 */
#include "app/settings/HotkeysPage.h"

#include "app/hotkeys/HotkeyField.h"
#include "app/hotkeys/HotkeyRecorder.h"
#include "app/hotkeys/HotkeysStore.h"
#include "app/settings/ContentListParts.h"
#include "app/settings/PageSlot.h"
#include "app/stores/ActionsStore.h"
#include "base/CaseSearch.h"
#include "base/TextTrim.h"
#include "kit/settings_ui/IconRow.h"
#include "kit/settings_ui/LazyRows.h"
#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/RowSwitch.h"
#include "kit/settings_ui/SearchField.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace lexora {

namespace {

constexpr const char* kNote
    = "На одно действие можно назначить несколько клавиш: сочетание (Ctrl+Shift+Пробел), "
      "короткое нажатие модификатора (правый Alt, левый Ctrl…) или двойное (Shift Shift). "
      "Если сочетание не записывается — скорее всего, его уже заняла другая программа.";

QColor rowTint() { return orvane::SettingsStyle::secondary(QApplication::palette()); }

} // namespace

// Built on first use and then shared. The titles are both the row labels and the text the search
// is matched against.
const std::vector<HotkeysPage::FixedRow>& HotkeysPage::general()
{
    static const std::vector<FixedRow> rows{
        {"Панель действий", "rectangle.and.text.magnifyingglass", HotkeyTarget::panel()},
        {"Эмодзи", "face.smiling", HotkeyTarget::emoji()},
    };
    return rows;
}

const std::vector<HotkeysPage::FixedRow>& HotkeysPage::layout()
{
    static const std::vector<FixedRow> rows{
        {"Исправить раскладку", "arrow.left.arrow.right", HotkeyTarget::layout(LayoutCommand::convert)},
        {"Исправить раскладку (вторая клавиша)", "arrow.left.arrow.right",
            HotkeyTarget::layout(LayoutCommand::convertAlt)},
        {"Отменить последнее исправление", "arrow.uturn.backward", HotkeyTarget::layout(LayoutCommand::undo)},
        {"Вкл/выкл автоисправление", "power", HotkeyTarget::layout(LayoutCommand::toggleAuto)},
    };
    return rows;
}

QString HotkeysPage::categoryTitle(std::optional<Category> category)
{
    if (!category)
        return QStringLiteral("Все категории");
    switch (*category) {
    case Category::lexora:
        return QStringLiteral("Lexora");
    case Category::ai:
        return QStringLiteral("ИИ-действия");
    case Category::layout:
        return QStringLiteral("Раскладка");
    }
    // Reached only by a value outside the enum. A new category needs its own case above, or its
    // card and menu entry would have an empty title.
    return {};
}

bool HotkeysPage::matches(std::string_view title, std::string_view query)
{
    // The trimmed view points into `query`, so it must not outlive this call. A query of blanks
    // alone trims to nothing and passes every title.
    std::string_view trimmed = base::trimmedSpaces(query);
    return trimmed.empty() || base::containsIgnoringCase(title, trimmed);
}

bool HotkeysPage::show(Category card, std::optional<Category> chosen, bool isEmpty)
{
    // With `ai` chosen, the lexora card is hidden even if it has rows; with nothing chosen, each
    // card that has at least one row shows.
    return !isEmpty && (!chosen || *chosen == card);
}

HotkeysPage::HotkeysPage(ActionsStore& actions, const HotkeyTools& hotkeys, QWidget* parent)
    : orvane::SettingsPage(parent)
    , actions_(actions)
    , hotkeys_(hotkeys)
    , search_(new orvane::SearchField(QStringLiteral("Поиск по названию")))
    , cards_(new PageSlot)
{
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    search_->setObjectName("hotkeysSearch");
    search_->onChange = [this](const QString& text) { setQuery(text.toStdString()); };
    headerRow->addWidget(search_, 1);
    // After the leading "all" entry the options follow the order of the enum. setCategory works
    // out the menu index from that order, so the two must change together.
    auto* picker = orvane::menuPicker(category_,
        std::vector<std::optional<Category>>{std::nullopt, Category::lexora, Category::ai, Category::layout},
        categoryTitle, [this](std::optional<Category> chosen) { setCategory(chosen); });
    picker->setObjectName("hotkeysCategory");
    headerRow->addWidget(picker);
    addWidget(header);
    // The search finds the page as a whole: it leads to its top.
    tag(header, QStringLiteral("Горячие клавиши"));

    cards_->set(cards());
    addWidget(cards_);

    auto* note = new QLabel(QString::fromUtf8(kNote));
    note->setWordWrap(true);
    note->setFont(orvane::SettingsStyle::font(11));
    orvane::SettingsStyle::setRole(note, "secondary");
    addWidget(note);

    // Rows are made from the store's current list, so a rename or a move elsewhere shows at once.
    subscriptions_.push_back(actions.all.subscribe([this](const auto&) { cards_->set(cards()); }));
}

void HotkeysPage::setQuery(const std::string& query)
{
    // An unchanged query keeps the present rows instead of replacing them with equal ones.
    if (query == query_)
        return;
    query_ = query;
    cards_->set(cards());
}

void HotkeysPage::setCategory(std::optional<Category> category)
{
    category_ = category;
    // The menu is not kept as a member but found by the object name given in the constructor; the
    // two names must stay the same for its shown choice to follow a call from code.
    if (auto* picker = findChild<orvane::MenuPicker*>("hotkeysCategory")) {
        // Entry 0 is "all categories", so the enum values shift by one: lexora (0) becomes 1, ai 2
        // and layout 3.
        const int index = category ? int(*category) + 1 : 0;
        picker->setOptions(picker->titles(), index, categoryTitle(category));
    }
    cards_->set(cards());
}

QWidget* HotkeysPage::cards()
{
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(orvane::SettingsStyle::kPageSpacing);

    auto addCard = [&](Category category, orvane::SettingsCard* card, int rows, const char* name) {
        // A card turned away here has no parent yet, so it is deleted by hand. One that is kept
        // gets the column as its parent through the layout.
        if (!show(category, category_, rows == 0)) {
            delete card;
            return;
        }
        card->setObjectName(name);
        stack->addWidget(card);
    };
    auto fixedCard = [&](Category category, const std::vector<FixedRow>& source) {
        auto* card = new orvane::SettingsCard(categoryTitle(category));
        // A category that was not chosen gets no rows, which spares making hotkey fields only to
        // delete them. With `layout` chosen, the lexora card stays at 0 rows and addCard drops it.
        if (!category_ || *category_ == category)
            for (const FixedRow& row : source)
                if (matches(row.title, query_))
                    card->addRow(fixedRow(row));
        return card;
    };

    // Made in the order shown, which is the order Tab walks them in.
    orvane::SettingsCard* lexoraCard = fixedCard(Category::lexora, general());
    // Filled before setRows, because both callbacks index into it, also after this method has
    // returned. It holds copies, so a row in the making does not depend on the store's own list.
    shownActions_.clear();
    if (!category_ || *category_ == Category::ai)
        for (const AIAction& action : actions_.all.get())
            if (matches(action.title, query_))
                shownActions_.push_back(action);
    orvane::LazyRows* actionRows = ContentListParts::lazyRows();
    auto* actionsCard = new orvane::SettingsCard(actionRows, categoryTitle(Category::ai), std::nullopt);
    actionRows->setRows(
        int(shownActions_.size()), [this](int index) { return actionRow(shownActions_[size_t(index)]); },
        [this](int index) { return QString::fromStdString(shownActions_[size_t(index)].id); });
    orvane::SettingsCard* layoutCard = fixedCard(Category::layout, layout());
    // Row counts decide which cards stay, so the cards are added only once their rows are set. The
    // order of these calls is the order on the page.
    addCard(Category::lexora, lexoraCard, lexoraCard->rows()->rowCount(), "hotkeysLexora");
    addCard(Category::ai, actionsCard, actionRows->rowCount(), "hotkeysActions");
    addCard(Category::layout, layoutCard, layoutCard->rows()->rowCount(), "hotkeysLayout");
    return column;
}

QWidget* HotkeysPage::fixedRow(const FixedRow& row)
{
    auto* made = new orvane::IconRow(QString::fromUtf8(row.title), row.symbol, rowTint(), false);
    made->setAccessibleName(QString::fromUtf8(row.title));
    made->addTrailing(hotkeys_.field(row.target));
    return made;
}

QWidget* HotkeysPage::actionRow(const AIAction& action)
{
    // The last argument is true for a switched-off action; fixed rows have no such state and pass
    // false.
    auto* made = new orvane::IconRow(
        QString::fromStdString(action.title), action.icon, rowTint(), !action.isEnabled);
    made->setObjectName(QString::fromStdString("hotkeysAction:" + action.id));
    made->setAccessibleName(QString::fromStdString(action.title));
    made->addTrailing(hotkeys_.field(HotkeyTarget::action(action.id)));
    auto* toggle = new orvane::RowSwitch(action.isEnabled);
    toggle->setObjectName("hotkeysActionSwitch");
    toggle->setToolTip(QString::fromUtf8(kSwitchHelp));
    toggle->setAccessibleName(QStringLiteral("Включить действие «%1»").arg(QString::fromStdString(action.title)));
    // The action is read by id at the flip: the copy this row was made from may be stale, and
    // saving it would undo a rename made since.
    QObject::connect(toggle, &QAbstractButton::toggled, toggle, [this, toggle, id = action.id](bool on) {
        auto current = actions_.action(id);
        if (current) {
            current->isEnabled = on;
            // A stored change leaves the switch where the user put it. Only isEnabled was altered
            // on the fresh copy, so the action's other fields are saved as the store had them.
            if (actions_.save(*current))
                return;
        }
        // Not stored: the switch goes back to what the store holds.
        QSignalBlocker block(toggle);
        // If the save was refused, the old position is the opposite of `on`: a flip to true goes
        // back to false. If the action is gone, the switch ends off. The blocker keeps this
        // correction from being taken for another flip and saved again.
        toggle->setChecked(current ? !on : false);
    });
    made->addTrailing(toggle);
    return made;
}

} // namespace lexora
