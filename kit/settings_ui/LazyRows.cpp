/*
 * Shows a list on a card while making widgets just for the rows that are wanted: those band gives,
 * the first and last, and the focused one with its neighbours. setRows stores the functions that
 * make and identify rows; refresh then drops and makes widgets until made_ matches the wanted set,
 * and place puts them where top says. A row not made yet counts with an estimated height,
 * corrected once it is made, so the total height can change while scrolling. Any change to
 * heights_ must set topsStale_, since tops_ is derived from it.
 */
#include "kit/settings_ui/LazyRows.h"

#include "kit/settings_ui/SettingsStyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <set>

namespace orvane {

using namespace SettingsStyle;

namespace {

// Rows made beyond each edge of the visible part, so that a small scroll shows made rows and
// Tab at the last visible row finds the next one.
constexpr int kSpareRows = 2;

// Rows that fit on the tallest screen, and one more: what a list shows before it knows where it
// stands, as when it is drawn without being shown.
int rowsOnScreen(int rowHeight)
{
    constexpr int kUnknownScreenHeight = 1080;
    int height = 0;
    for (const QScreen* screen : QGuiApplication::screens())
        height = std::max(height, screen->availableGeometry().height());
    // For rows 44 high on 1080: 1080 / 44 = 24, and one more gives 25. The lower bound of 1 avoids
    // a division by zero while the estimate is still 0.
    return (height > 0 ? height : kUnknownScreenHeight) / std::max(rowHeight, 1) + 1;
}

// The controls of a row that Tab reaches, in the order they were made.
void addFocusable(QWidget* row, std::vector<QWidget*>& controls)
{
    if (row->focusPolicy() & Qt::TabFocus)
        controls.push_back(row);
    for (QWidget* child : row->findChildren<QWidget*>())
        if (child->focusPolicy() & Qt::TabFocus)
            controls.push_back(child);
}

} // namespace

LazyRows::LazyRows(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Moving the focus changes which rows have to stay made, so entering, leaving and moving
    // inside the list each lead to a refresh.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if ((old && isAncestorOf(old)) || (now && isAncestorOf(now)))
            refresh();
    });
}

void LazyRows::setRows(int count, Make make, Key key)
{
    // The focused control, known by its row's key and its own name.
    std::optional<std::pair<QString, QString>> focused;
    // Read before anything is replaced: the index belongs to the old rows, and key_ must still be
    // the old function.
    if (std::optional<int> row = focusedRow())
        focused = std::pair{key_(*row), window()->focusWidget()->objectName()};

    // The old widgets are set aside, not destroyed, because made_ is about to be filled by new
    // indices while the focus may still be in an old row.
    std::map<int, QWidget*> old = std::exchange(made_, {});
    count_ = std::max(count, 0);
    make_ = std::move(make);
    key_ = std::move(key);
    if (estimate_ == 0 && count_ > 0) {
        // The first row sets the height taken for every row not made yet.
        made_[0] = adopt(make_(0));
        estimate_ = measure(made_[0]);
    }
    // Sized before the focus moves below: setFocus can run refresh through focusChanged, and that
    // reads heights_ and tops_ for the new count.
    heights_.assign(size_t(count_), estimate_);
    topsStale_ = true;

    std::optional<int> keep;
    if (focused)
        for (int i = 0; i < count_ && !keep; ++i)
            if (key_(i) == focused->first)
                keep = i;
    // Focused before the old rows go, since hiding the focused one would hand the focus to
    // whatever follows; and before the others are made, so that its neighbours are.
    if (keep) {
        if (!made_.count(*keep))
            made_[*keep] = adopt(make_(*keep));
        QWidget* row = made_[*keep];
        QWidget* control
            = row->objectName() == focused->second ? row : row->findChild<QWidget*>(focused->second);
        if (control)
            control->setFocus(Qt::OtherFocusReason);
    }
    // Replaces the estimates of the rows made so far by real heights, then ends in refresh, which
    // makes the remaining wanted rows.
    remeasure();
    for (auto& [index, row] : old)
        drop(row);
    updateGeometry();
    update();
}

std::vector<QWidget*> LazyRows::madeRows() const
{
    std::vector<QWidget*> rows;
    rows.reserve(made_.size());
    for (const auto& [index, row] : made_)
        rows.push_back(row);
    return rows;
}

std::optional<int> LazyRows::indexOf(const QWidget* row) const
{
    for (const auto& [index, made] : made_)
        if (made == row)
            return index;
    return std::nullopt;
}

QSize LazyRows::sizeHint() const { return QSize(widest_.width(), totalHeight()); }

QSize LazyRows::minimumSizeHint() const { return QSize(widestMinimum_.width(), totalHeight()); }

bool LazyRows::event(QEvent* event)
{
    switch (event->type()) {
    // There is no layout on this widget, so a row that calls updateGeometry makes Qt send the
    // request here.
    case QEvent::LayoutRequest:
        remeasure();
        return true;
    case QEvent::Show:
        findScrollArea();
        refresh();
        break;
    // Rows can have a height that depends on the width, so a new width means measuring again, not
    // just placing.
    case QEvent::Resize:
        remeasure();
        break;
    // Scrolling moves the content of a scroll area, so a move can bring other rows into view.
    case QEvent::Move:
        refresh();
        break;
    // The viewport was found through the old parents; the next Show or bringIntoView looks for it
    // again.
    case QEvent::ParentChange:
        viewport_ = nullptr;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Watches two kinds of object: the viewport, whose resize changes the visible part, and the rows,
// whose layout requests are folded by the flag into one queued remeasure. Returning false lets
// each event go on to its receiver.
bool LazyRows::eventFilter(QObject* watched, QEvent* event)
{
    if (viewport_ && watched == viewport_) {
        if (event->type() == QEvent::Resize)
            refresh();
    } else if (event->type() == QEvent::LayoutRequest && !remeasureQueued_) {
        // A row's content changed its height (a hotkey field's message, say): measured once its
        // own layout has settled.
        remeasureQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                remeasureQueued_ = false;
                remeasure();
            },
            Qt::QueuedConnection);
    }
    return false;
}

void LazyRows::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    painter.fillPath(shape, cardFill(palette()));
    if (count_ < 2)
        return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor line = quaternary(palette());
    const int last = rowAt(event->rect().bottom());
    // Dividers are painted rather than made as widgets, so they need no made row. The line of row
    // i lies in the pixel just above its top; row 0 has none, hence the lower bound of 1.
    for (int i = std::max(rowAt(event->rect().top()), 1); i <= last; ++i)
        painter.fillRect(QRect(kDividerInset, top(i) - 1, width() - 2 * kDividerInset, 1), line);
}

// Scrolls the row's top to the top of the view, as far as the scroll range allows, and returns its
// widget. The refresh is called outright because the scroll bar reports nothing when its value
// stays the same. Null means the index is out of range or the row was not made, as can happen
// while the list is hidden.
QWidget* LazyRows::bringIntoView(int index)
{
    if (index < 0 || index >= count_)
        return nullptr;
    findScrollArea();
    QWidget* area = viewport_ ? viewport_->parentWidget() : nullptr;
    if (auto* scroll = qobject_cast<QScrollArea*>(area); scroll && scroll->widget())
        scroll->verticalScrollBar()->setValue(mapTo(scroll->widget(), QPoint(0, top(index))).y());
    refresh();
    auto made = made_.find(index);
    return made == made_.end() ? nullptr : made->second;
}

void LazyRows::findScrollArea()
{
    // Leaving early also keeps the scroll bar from being connected twice.
    if (viewport_)
        return;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up);
            area && area->viewport()->isAncestorOf(this)) {
            viewport_ = area->viewport();
            viewport_->installEventFilter(this);
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { refresh(); });
            return;
        }
}

bool LazyRows::areaIsGoing() const
{
    // Once the area's own destructor has run, the object left is no scroll area any more.
    return viewport_ && !qobject_cast<QAbstractScrollArea*>(viewport_->parentWidget());
}

void LazyRows::refresh()
{
    // Making, hiding and placing rows can send focus and layout events that lead back here; the
    // flag keeps a nested call from changing made_ during the loops below.
    if (refreshing_ || count_ == 0 || areaIsGoing())
        return;
    refreshing_ = true;
    // chainFocus links the controls of made rows only, so both ends stay made for Tab to enter the
    // list at its real first or last row.
    std::set<int> wanted{0, count_ - 1};
    auto [first, last] = band();
    for (int i = std::max(first, 0); i <= std::min(last, count_ - 1); ++i)
        wanted.insert(i);
    // Dropping the focused row when it scrolls away would lose the focus, and its neighbours give
    // Tab and Shift+Tab somewhere to go.
    if (std::optional<int> focused = focusedRow())
        for (int i = std::max(*focused - 1, 0); i <= std::min(*focused + 1, count_ - 1); ++i)
            wanted.insert(i);

    for (auto it = made_.begin(); it != made_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        // The measured height stays in heights_, so the rows below do not shift when this one
        // goes.
        drop(it->second);
        it = made_.erase(it);
    }
    bool madeAny = false;
    const int before = totalHeight();
    for (int index : wanted) {
        if (made_.count(index))
            continue;
        QWidget* row = adopt(make_(index));
        made_[index] = row;
        heights_[size_t(index)] = measure(row);
        topsStale_ = true;
        madeAny = true;
    }
    if (madeAny) {
        // The hints only grow here, so dropping a wide row does not make the list's width jump
        // during scrolling.
        for (const auto& [index, row] : made_) {
            widest_ = widest_.expandedTo(row->sizeHint());
            widestMinimum_ = widestMinimum_.expandedTo(row->minimumSizeHint());
        }
        chainFocus();
    }
    place();
    if (totalHeight() != before)
        updateGeometry();
    refreshing_ = false;
}

void LazyRows::place()
{
    for (const auto& [index, row] : made_)
        row->setGeometry(0, top(index), width(), heights_[size_t(index)]);
}

void LazyRows::remeasure()
{
    const int before = totalHeight();
    for (const auto& [index, row] : made_) {
        const int height = measure(row);
        if (height != heights_[size_t(index)]) {
            heights_[size_t(index)] = height;
            topsStale_ = true;
        }
    }
    place();
    if (totalHeight() != before) {
        updateGeometry();
        update();
    }
    // New heights shift the rows, so the set in view may differ from before.
    refresh();
}

void LazyRows::chainFocus()
{
    std::vector<QWidget*> controls;
    for (const auto& [index, row] : made_)
        addFocusable(row, controls);
    if (controls.empty())
        return;
    // Rows made after the others come last in the window's chain; they are put back after this
    // widget, in list order. Tab order is set only between widgets that take the focus.
    const Qt::FocusPolicy own = focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(this, controls.front());
    setFocusPolicy(own);
    for (size_t i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

// Until the list has a width, the row's own hint stands in for it. The result does not fall below
// the row's minimum heights.
int LazyRows::measure(QWidget* row) const
{
    const int width = this->width() > 0 ? this->width() : row->sizeHint().width();
    const int height = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
    return std::max({height, row->minimumSizeHint().height(), row->minimumHeight()});
}

// Rebuilds the running sums when they are stale, then looks one up; the index must lie within the
// list. Heights 40, 60 and 40 give the tops 0, 41 and 102.
int LazyRows::top(int index) const
{
    if (topsStale_) {
        tops_.resize(heights_.size());
        int y = 0;
        for (size_t i = 0; i < heights_.size(); ++i) {
            tops_[i] = y;
            y += heights_[i] + 1; // and the divider
        }
        topsStale_ = false;
    }
    return tops_[size_t(index)];
}

// The last row has no divider under it: with tops 0, 41, 102 and a last height of 40 the total is
// 142.
int LazyRows::totalHeight() const { return count_ == 0 ? 0 : top(count_ - 1) + heights_.back(); }

int LazyRows::rowAt(int y) const
{
    if (count_ == 0)
        return 0;
    // Called for its side effect: it brings tops_ up to date before the search.
    top(0);
    // Finds the first top beyond y and steps back one. With tops 0, 41 and 102, y = 50 gives row
    // 1, and y = 40, the divider pixel, still counts to row 0. Positions outside the list are
    // clamped to its ends.
    auto after = std::upper_bound(tops_.begin(), tops_.end(), y);
    return std::clamp(int(after - tops_.begin()) - 1, 0, count_ - 1);
}

// The inclusive range of rows to have ready for view. It may reach past the list's ends; refresh
// clamps it.
std::pair<int, int> LazyRows::band() const
{
    if (everyRow_)
        return {0, count_ - 1};
    if (!isVisible() || !viewport_ || viewport_->height() <= 0)
        return {0, rowsOnScreen(estimate_) - 1};
    // The list's top in viewport coordinates, negated: scrolled down by 300 it lies at -300, so
    // the visible part starts at 300.
    const int visibleTop = -mapTo(viewport_, QPoint(0, 0)).y();
    const int visibleBottom = visibleTop + viewport_->height();
    // The list is wholly out of view; first after last makes the range empty.
    if (visibleBottom < 0 || visibleTop > totalHeight())
        return {1, 0};
    return {rowAt(visibleTop) - kSpareRows, rowAt(visibleBottom) + kSpareRows};
}

std::optional<int> LazyRows::focusedRow() const
{
    // The window's focus widget is remembered while the window is inactive, so the focused row
    // stays known then too.
    QWidget* focus = window()->focusWidget();
    if (!focus || !isAncestorOf(focus))
        return std::nullopt;
    for (const auto& [index, row] : made_)
        if (row == focus || row->isAncestorOf(focus))
            return index;
    return std::nullopt;
}

QWidget* LazyRows::adopt(QWidget* row)
{
    row->setParent(this);
    row->installEventFilter(this);
    // setParent hides a widget, so it has to be shown again after the move.
    row->show();
    return row;
}

void LazyRows::drop(QWidget* row)
{
    row->removeEventFilter(this);
    row->hide();
    row->setParent(nullptr);
    // Deleted later, since a drop can happen while an event of this row is still being handled.
    row->deleteLater();
}

} // namespace orvane
