/*
 * Lays out the panel's action list as one column: search field, calculator or text preview, rows
 * or an empty message, notice and footer. Data comes in through the setters, which hand it to the
 * child widgets and the row model. User input goes out through the callbacks in actions_, each
 * tested before use because it may be unset. The selection lives in the row model, not in the Qt
 * view, so the footer button and the scrolling both read it there.
 */
#include "app/panel/ActionListView.h"

#include "app/panel/CalculatorResult.h"
#include "app/panel/FooterButton.h"
#include "app/panel/ItemRowDelegate.h"
#include "app/panel/KeyCap.h"
#include "app/panel/PanelFooterBar.h"
#include "app/panel/PanelListModel.h"
#include "app/panel/PanelSearchField.h"
#include "app/panel/PanelStyle.h"
#include "app/panel/SelectionPreview.h"
#include "app/runtime/AppIcon.h"
#include "core/detect/MathEvaluator.h"
#include "kit/settings_ui/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace lexora {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Trimmed as a QString, so Unicode spaces such as the no-break space count as blank too.
bool isBlank(const std::string& text) { return QString::fromStdString(text).trimmed().isEmpty(); }

} // namespace

QString ActionListView::placeholder(const std::string& selection)
{
    return isBlank(selection) ? "Что сделать? Например: напиши поздравление…" : "Что сделать с текстом…";
}

ActionListView::ActionListView(Actions actions, QWidget* parent)
    : QWidget(parent)
    , actions_(std::move(actions))
{
    setObjectName("actionList");
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    search_ = new PanelSearchField(placeholder({}), this);
    search_->onChange = [this](const QString& text) {
        if (actions_.query)
            actions_.query(text.toStdString());
    };
    stack->addWidget(search_);
    // This and the preview share one place in the column and start hidden; updatePreview shows at
    // most one of them.
    calculator_ = new CalculatorResult(this);
    calculator_->hide();
    stack->addWidget(calculator_);
    preview_ = new SelectionPreview(this);
    preview_->hide();
    stack->addWidget(preview_);
    stack->addWidget(PanelStyle::divider(this));

    list_ = new QListView(this);
    list_->setObjectName("panelList");
    rows_ = new PanelListModel(list_);
    list_->setModel(rows_);
    list_->setItemDelegate(new ItemRowDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    // Qt's own selection is switched off because the row model keeps the selected row; two
    // selections could disagree.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    // Clicking a row must not take the keyboard away from the search field.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this policy the view would not emit the customContextMenuRequested signal connected
    // below.
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setContentsMargins(ItemRowDelegate::kListPadding, ItemRowDelegate::kListPadding,
        ItemRowDelegate::kListPadding, ItemRowDelegate::kListPadding);
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet("QListView { background: transparent; }");
    // A click runs the clicked row at once, not the selected one.
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && actions_.activate)
            actions_.activate(index.row());
    });
    connect(list_, &QListView::customContextMenuRequested, this, &ActionListView::showContextMenu);
    // Mouse events of a scroll area arrive at its viewport, so a filter on the list itself would
    // miss them.
    list_->viewport()->installEventFilter(this);
    stack->addWidget(list_, 1);

    emptyTop_ = new QWidget(this);
    empty_ = PanelStyle::label(
        "Ничего не найдено", PanelStyle::kBodyFont, QFont::Normal, PanelStyle::Tone::secondary, this);
    empty_->setObjectName("emptyList");
    empty_->setAlignment(Qt::AlignCenter);
    emptyBottom_ = new QWidget(this);
    stack->addWidget(emptyTop_, 1);
    stack->addWidget(empty_);
    stack->addWidget(emptyBottom_, 1);

    notice_ = new QWidget(this);
    notice_->setObjectName("panelNotice");
    auto* noticeRow = new QHBoxLayout(notice_);
    noticeRow->setContentsMargins(14, 6, 14, 6);
    noticeRow->setSpacing(6);
    QColor orange = orvane::SettingsStyle::orange(palette());
    noticeRow->addWidget(
        PanelStyle::symbol("exclamationmark.circle", PanelStyle::kCaptionFont + 1, orange, notice_));
    noticeText_
        = PanelStyle::label({}, PanelStyle::kCaptionFont, QFont::Normal, PanelStyle::Tone::primary, notice_);
    PanelStyle::setColor(noticeText_, orange);
    noticeRow->addWidget(noticeText_, 1);
    stack->addWidget(notice_);

    footer_ = new PanelFooterBar(
        [this] {
            if (actions_.openSettings)
                actions_.openSettings();
        },
        this);
    auto* icon = new QLabel(footer_);
    icon->setTextFormat(Qt::PlainText);
    icon->setPixmap(appIcon().pixmap(16, 16));
    icon->setFixedSize(16, 16);
    footer_->leading()->addWidget(icon);
    footer_->leading()->addWidget(PanelStyle::label(
        "Lexora", PanelStyle::kCaptionFont, QFont::Normal, PanelStyle::Tone::secondary, footer_));
    footer_->trailing()->addWidget(new FooterButton(
        "Выполнить", {"↵"},
        [this] {
            // The selection is read when the button is pressed, so it follows the arrow keys and
            // new rows without rebuilding the footer.
            if (actions_.activate)
                actions_.activate(rows_->selection());
        },
        footer_));
    footer_->trailing()->addWidget(new FooterSeparator(footer_));
    footer_->trailing()->addWidget(new FooterButton(
        "Действия", {kCommandKey, "K"},
        [this] {
            if (actions_.toggleMenu)
                actions_.toggleMenu();
        },
        footer_));
    stack->addWidget(footer_);

    // Created last and kept out of the layout, so it floats above its siblings; resizeEvent has to
    // position it.
    menu_ = new ActionsMenuView(this);
    menu_->run = [this](int64_t index) {
        if (actions_.runMenuEntry)
            actions_.runMenuEntry(index);
    };

    // The first state goes through the same setters as later ones, which need all the widgets
    // above to exist: no notice, no rows, and the empty message showing.
    setNotice(std::nullopt);
    setRows({}, false, {});
}

void ActionListView::setQuery(const std::string& query) { search_->setText(qs(query)); }

void ActionListView::setFocusToken(int64_t token) { search_->setFocusToken(token); }

void ActionListView::setContext(const std::string& text, const std::string& appName)
{
    // Kept as members because the preview may have to come back later, when a calculation is
    // cleared.
    contextText_ = text;
    appName_ = appName;
    search_->setPlaceholder(placeholder(text));
    updatePreview();
}

void ActionListView::setCalculation(const std::optional<Calculation>& calculation)
{
    calculation_ = calculation;
    updatePreview();
}

void ActionListView::updatePreview()
{
    // A calculation takes precedence over the captured text. With "Hello" captured and a result
    // for 2+2 set, only the calculator shows; clearing the calculation brings the preview back,
    // and blank text hides both.
    if (calculation_) {
        calculator_->set(
            qs(calculation_->expression), qs(MathEvaluator::format(calculation_->value, true, "ru_RU")));
        calculator_->show();
        preview_->hide();
    } else if (!isBlank(contextText_)) {
        preview_->set(qs(contextText_), qs(appName_));
        preview_->show();
        calculator_->hide();
    } else {
        calculator_->hide();
        preview_->hide();
    }
}

void ActionListView::setRows(
    std::vector<PanelItem> rows, bool isSearching, const std::vector<PanelItemID>& pinned)
{
    // Read first, because the next line moves the rows away.
    bool empty = rows.empty();
    rows_->setRows(std::move(rows), isSearching, pinned);
    // Hidden widgets take no room in a box layout, so with rows present the list gets this space
    // as well.
    emptyTop_->setVisible(empty);
    empty_->setVisible(empty);
    emptyBottom_->setVisible(empty);
}

void ActionListView::setSelection(int64_t selection)
{
    // Only a move of the selection scrolls: other changes of the model leave a wheel scroll alone.
    bool moved = selection != rows_->selection();
    rows_->setSelection(selection);
    // The range is that of the rows now in the model, so setRows has to come before a selection
    // that refers to new rows. With three rows, 0 to 2 may scroll, while -1 or 3 reaches the model
    // without scrolling. The check also keeps the narrowing to int below within range.
    if (moved && selection >= 0 && selection < rows_->rowCount())
        list_->scrollTo(rows_->index(int(selection)), QAbstractItemView::EnsureVisible);
}

void ActionListView::scrollToTop() { list_->verticalScrollBar()->setValue(0); }

void ActionListView::setNotice(const std::optional<std::string>& notice)
{
    noticeText_->setText(notice ? qs(*notice) : QString());
    // Only nullopt hides the strip; an empty string still counts as a notice.
    notice_->setVisible(notice.has_value());
}

void ActionListView::setMenu(const std::optional<ActionsMenuView::Menu>& menu) { menu_->present(menu); }

bool ActionListView::eventFilter(QObject* watched, QEvent* event)
{
    // A section title sits inside its first row's cell but is no part of the row: a press on it
    // never reaches the list, so it neither runs nor selects anything.
    if (watched == list_->viewport()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick
            || event->type() == QEvent::MouseButtonRelease)) {
        // The position is relative to the viewport, the same coordinates that indexAt and
        // visualRect use.
        QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        QModelIndex index = list_->indexAt(at);
        // The cell covers title and row, while rowRect leaves the title out. If a cell is 60
        // pixels high and its title takes the top 20, a press at 10 is inside the cell but outside
        // the row and is swallowed; one at 30 goes through. Presses on no cell pass on as usual.
        if (index.isValid() && !ItemRowDelegate::rowRect(list_->visualRect(index), index).contains(at))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ActionListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the menu, so it would stay at its old place when the panel changes size.
    menu_->place();
}

void ActionListView::showContextMenu(const QPoint& at)
{
    QModelIndex index = list_->indexAt(at);
    if (!index.isValid())
        return;
    const PanelItem& item = rows_->item(index.row());
    // Rows that cannot be pinned have no menu at all.
    if (!item.id.isPinnable())
        return;
    QMenu menu(this);
    // Copied because the menu runs its own event loop: the rows may be replaced while it is open,
    // and a reference into the model would then dangle.
    PanelItemID id = item.id;
    menu.addAction(rows_->isPinned(index.row()) ? "Открепить" : "Закрепить наверху", this, [this, id] {
        if (actions_.togglePin)
            actions_.togglePin(id);
    });
    // The click position is in viewport coordinates, so the viewport does the mapping. The call
    // returns once the menu closes, which lets the menu live on the stack.
    menu.exec(list_->viewport()->mapToGlobal(at));
}

} // namespace lexora
