#include "kit/settings_ui/SettingsPage.h"

#include "kit/settings_ui/DividedRows.h"
#include "kit/settings_ui/SearchMark.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsStyle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace orvane {
namespace {

using namespace SettingsStyle;

constexpr const char* kEntryProperty = "orvaneSearchEntry";
// Room kept above and below a revealed place.
constexpr int kRevealMargin = 12;

// The row or card a label or button stands in, else the widget itself.
QWidget* rowOrCardOf(QWidget* widget, const QWidget* page)
{
    for (QWidget* up = widget; up && up != page; up = up->parentWidget())
        if (dynamic_cast<SettingRow*>(up) || dynamic_cast<DividedRows*>(up->parentWidget())
            || dynamic_cast<SettingsCard*>(up))
            return up;
    return widget;
}

// Widens its side margins so that the padded block is at most 760 wide and centred.
class CenteredBlock final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        if (auto* box = layout()) {
            int extra = std::max(0, (event->size().width() - kPageMaxWidth) / 2);
            box->setContentsMargins(
                kPagePaddingH + extra, kPagePaddingV, kPagePaddingH + extra, kPagePaddingV);
        }
        QWidget::resizeEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), pageBackground(palette()));
    }
};

} // namespace

SettingsPage::SettingsPage(QWidget* parent)
    : QScrollArea(parent)
    , content_(new CenteredBlock)
    , layout_(new QVBoxLayout(content_))
{
    setRole(this, "page");
    setRole(content_, "page");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Sideways too, where a window smaller than the page's content (a small screen at a high
    // scale) would otherwise cut its controls off.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page itself shows no focus: Tab goes from control to control, and the keyboard scrolls
    // the page by focusing them.
    setFocusPolicy(Qt::NoFocus);
    layout_->setContentsMargins(kPagePaddingH, kPagePaddingV, kPagePaddingH, kPagePaddingV);
    layout_->setSpacing(kPageSpacing);
    layout_->addStretch(1);
    setWidget(content_);
    // Tab from the sidebar enters the page without passing the scroll area's own Tab handling,
    // which keeps the focused control in view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now && content_->isAncestorOf(now) && !(old && content_->isAncestorOf(old))) {
            ensureWidgetVisible(now, 0, kRevealMargin);
            showWholeWidth(now);
        }
    });
}

bool SettingsPage::focusNextPrevChild(bool next)
{
    const bool moved = QScrollArea::focusNextPrevChild(next);
    if (QWidget* focused = focusWidget(); moved && focused && content_->isAncestorOf(focused))
        showWholeWidth(focused);
    return moved;
}

void SettingsPage::showWholeWidth(QWidget* control)
{
    // The scroll area keeps a field's caret in view, not the field: on a page wider than the
    // window the rest of it would stay under the edge.
    const int left = control->mapTo(content_, QPoint()).x();
    const int right = left + control->width();
    QScrollBar* bar = horizontalScrollBar();
    const int view = viewport()->width();
    if (right - left > view)
        return;
    if (right > bar->value() + view)
        bar->setValue(right - view);
    else if (left < bar->value())
        bar->setValue(left);
}

void SettingsPage::reveal(const QString& title)
{
    showAndMark([this, title] { return placeOf(title); });
}

QWidget* SettingsPage::placeOf(const QString& title) const
{
    QWidget* found = nullptr;
    for (QWidget* widget : content_->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(content_))
            continue;
        if (widget->property(kEntryProperty).toString() == title)
            return widget;
        if (found)
            continue;
        auto* label = qobject_cast<QLabel*>(widget);
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if ((label && label->text() == title) || (button && button->text() == title))
            found = rowOrCardOf(widget, content_);
    }
    return found;
}

void SettingsPage::tag(QWidget* widget, const QString& title) { widget->setProperty(kEntryProperty, title); }

void SettingsPage::showAndMark(std::function<QWidget*()> find)
{
    // Rows made or shown just before (a page just made, another tab) show and are laid out by
    // the events already posted: the place is known after them.
    QTimer::singleShot(0, this, [this, find = std::move(find)] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* place = find();
        if (!place)
            return;
        revealed_ = place;
        keptInView_ = place;
        scrollTo(place);
        SearchMark::mark(place);
    });
}

void SettingsPage::scrollTo(QWidget* place)
{
    const QRect area(place->mapTo(content_, QPoint()), place->size());
    QScrollBar* bar = verticalScrollBar();
    const int view = viewport()->height();
    // Room above and below when the place leaves it.
    const int margin = std::clamp((view - area.height()) / 2, 0, kRevealMargin);
    const int top = area.top() - margin;
    const int bottom = area.bottom() + 1 + margin;
    if (bottom - top > view || top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + view)
        bar->setValue(bottom - view);
}

void SettingsPage::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (keptInView_)
        scrollTo(keptInView_);
}

bool SettingsPage::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
        keptInView_ = nullptr;
        break;
    default:
        break;
    }
    return QScrollArea::viewportEvent(event);
}

void SettingsPage::addWidget(QWidget* widget)
{
    // Before the closing stretch, which keeps the cards at the top.
    layout_->insertWidget(layout_->count() - 1, widget);
}

} // namespace orvane
