#include "app/settings/HotkeysPage.h"

#include "app/hotkeys/HotkeyField.h"
#include "app/hotkeys/HotkeyRecorder.h"
#include "app/hotkeys/HotkeysStore.h"
#include "app/runtime/RunMode.h"
#include "app/settings/PageSlot.h"
#include "app/stores/ActionsStore.h"
#include "base/CaseSearch.h"
#include "base/TextTrim.h"
#include "kit/settings_ui/IconRow.h"
#include "kit/settings_ui/MenuPicker.h"
#include "kit/settings_ui/RowSwitch.h"
#include "kit/settings_ui/SearchField.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

namespace lexora {

namespace {

constexpr const char* kNote
    = "На одно действие можно назначить несколько клавиш: сочетание (Ctrl+Shift+Пробел), "
      "короткое нажатие модификатора (правый Alt, левый Ctrl…) или двойное (Shift Shift). "
      "Если сочетание не записывается — скорее всего, его уже заняла другая программа.";

constexpr int kFieldsPerTurn = 8;

QColor rowTint() { return orvane::SettingsStyle::secondary(QApplication::palette()); }

// Holds a hotkey field's place, at the size of a field with no hotkeys, until the field is made.
class FieldPlace final : public QWidget {
public:
    explicit FieldPlace(QSize size)
        : size_(size)
    {
        setObjectName("hotkeyFieldPending");
    }
    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }

private:
    QSize size_;
};

// Rows that fit on the tallest screen, and one more. A snapshot draws the page at once, at any
// height and without the event loop: there every row gets its field at once.
int rowsOnScreen()
{
    if (RunMode::isSnapshot())
        return std::numeric_limits<int>::max();
    constexpr int kUnknownScreenHeight = 1080;
    int height = 0;
    for (const QScreen* screen : QGuiApplication::screens())
        height = std::max(height, screen->availableGeometry().height());
    return (height > 0 ? height : kUnknownScreenHeight) / orvane::SettingsStyle::kRowMinHeight + 1;
}

} // namespace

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
    return {};
}

bool HotkeysPage::matches(std::string_view title, std::string_view query)
{
    std::string_view trimmed = base::trimmedSpaces(query);
    return trimmed.empty() || base::containsIgnoringCase(title, trimmed);
}

bool HotkeysPage::show(Category card, std::optional<Category> chosen, bool isEmpty)
{
    return !isEmpty && (!chosen || *chosen == card);
}

HotkeysPage::HotkeysPage(ActionsStore& actions, const HotkeyTools& hotkeys, QWidget* parent)
    : orvane::SettingsPage(parent)
    , actions_(actions)
    , hotkeys_(hotkeys)
    , search_(new orvane::SearchField(QStringLiteral("Поиск по названию")))
    , cards_(new PageSlot)
    , pendingTimer_(new QTimer(this))
{
    pendingTimer_->setSingleShot(true);
    connect(pendingTimer_, &QTimer::timeout, this, [this] { makePendingFields(); });
    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    search_->setObjectName("hotkeysSearch");
    search_->onChange = [this](const QString& text) { setQuery(text.toStdString()); };
    headerRow->addWidget(search_, 1);
    auto* picker = orvane::menuPicker(category_,
        std::vector<std::optional<Category>>{std::nullopt, Category::lexora, Category::ai, Category::layout},
        categoryTitle, [this](std::optional<Category> chosen) { setCategory(chosen); });
    picker->setObjectName("hotkeysCategory");
    headerRow->addWidget(picker);
    addWidget(header);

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
    if (query == query_)
        return;
    query_ = query;
    cards_->set(cards());
}

void HotkeysPage::setCategory(std::optional<Category> category)
{
    category_ = category;
    if (auto* picker = findChild<orvane::MenuPicker*>("hotkeysCategory")) {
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

    auto addCard = [&](Category category, std::vector<QWidget*> rows, const char* name) {
        if (!show(category, category_, rows.empty())) {
            for (QWidget* row : rows)
                delete row;
            return;
        }
        auto* card = new orvane::SettingsCard(categoryTitle(category));
        card->setObjectName(name);
        for (QWidget* row : rows)
            card->addRow(row);
        stack->addWidget(card);
    };
    auto fixedRows = [&](const std::vector<FixedRow>& source) {
        std::vector<QWidget*> rows;
        for (const FixedRow& row : source)
            if (matches(row.title, query_))
                rows.push_back(fixedRow(row));
        return rows;
    };

    // Made in the order shown, so that the first screenful gets its fields at once.
    pending_.clear();
    nextPending_ = 0;
    eagerFields_ = rowsOnScreen();
    auto lexoraRows
        = (!category_ || *category_ == Category::lexora) ? fixedRows(general()) : std::vector<QWidget*>{};
    std::vector<QWidget*> actionRows;
    if (!category_ || *category_ == Category::ai)
        for (const AIAction& action : actions_.all.get())
            if (matches(action.title, query_))
                actionRows.push_back(actionRow(action));
    auto layoutRows
        = (!category_ || *category_ == Category::layout) ? fixedRows(layout()) : std::vector<QWidget*>{};
    addCard(Category::lexora, std::move(lexoraRows), "hotkeysLexora");
    addCard(Category::ai, std::move(actionRows), "hotkeysActions");
    addCard(Category::layout, std::move(layoutRows), "hotkeysLayout");
    if (!pending_.empty())
        pendingTimer_->start(0);
    return column;
}

QWidget* HotkeysPage::fixedRow(const FixedRow& row)
{
    auto* made = new orvane::IconRow(QString::fromUtf8(row.title), row.symbol, rowTint(), false);
    made->addTrailing(hotkeyField(row.target));
    return made;
}

QWidget* HotkeysPage::actionRow(const AIAction& action)
{
    auto* made = new orvane::IconRow(
        QString::fromStdString(action.title), action.icon, rowTint(), !action.isEnabled);
    made->setObjectName(QString::fromStdString("hotkeysAction:" + action.id));
    made->addTrailing(hotkeyField(HotkeyTarget::action(action.id)));
    auto* toggle = new orvane::RowSwitch(action.isEnabled);
    toggle->setObjectName("hotkeysActionSwitch");
    toggle->setToolTip(QString::fromUtf8(kSwitchHelp));
    // The action is read by id at the flip: the copy this row was made from may be stale, and
    // saving it would undo a rename made since.
    QObject::connect(toggle, &QAbstractButton::toggled, toggle, [this, toggle, id = action.id](bool on) {
        auto current = actions_.action(id);
        if (current) {
            current->isEnabled = on;
            if (actions_.save(*current))
                return;
        }
        // Not stored: the switch goes back to what the store holds.
        QSignalBlocker block(toggle);
        toggle->setChecked(current ? !on : false);
    });
    made->addTrailing(toggle);
    return made;
}

QWidget* HotkeysPage::hotkeyField(const HotkeyTarget& target)
{
    // Only a field that would show the plain add button waits: its size is known.
    const auto& message = hotkeys_.recorder.message.get();
    bool plain = hotkeys_.store.bindings->hotkeys(target).empty() && hotkeys_.recorder.target.get() != target
        && !(message && message->target == target);
    if (eagerFields_ > 0 || !plain || !emptyFieldSize_) {
        --eagerFields_;
        HotkeyField* field = hotkeys_.field(target);
        if (plain && !emptyFieldSize_)
            emptyFieldSize_ = field->sizeHint();
        return field;
    }
    auto* place = new FieldPlace(*emptyFieldSize_);
    pending_.push_back({place, target});
    return place;
}

void HotkeysPage::makePendingFields()
{
    for (int made = 0; made < kFieldsPerTurn && nextPending_ < pending_.size(); ++nextPending_) {
        const PendingField& pending = pending_[nextPending_];
        QWidget* place = pending.place;
        if (!place || !place->parentWidget() || !place->parentWidget()->layout())
            continue;
        delete place->parentWidget()->layout()->replaceWidget(place, hotkeys_.field(pending.target));
        delete place;
        ++made;
    }
    if (nextPending_ < pending_.size())
        pendingTimer_->start(0);
}

} // namespace lexora
