/*
 * Builds a footer command from a title label and one cap per key, and runs its callback on a left
 * click or through click(). Enter and leave events go through setHovered(), which keeps the flag
 * and the title's tone in step. The separator is a fixed 1 by 14 widget that paints itself in one
 * colour.
 */
#include "app/panel/FooterButton.h"

#include "app/panel/KeyCap.h"
#include "app/panel/PanelStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace lexora {

FooterButton::FooterButton(
    const QString& title, const QStringList& keys, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , keys_(keys)
    , action_(std::move(action))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);
    title_ = PanelStyle::label(
        title, PanelStyle::kCaptionFont, QFont::Normal, PanelStyle::Tone::secondary, this);
    row->addWidget(title_);
    for (const QString& key : keys)
        row->addWidget(new KeyCap(key, this));
    setAccessibleName(title);
    setObjectName("footerButton");
}

QString FooterButton::title() const { return title_->text(); }

void FooterButton::click()
{
    if (action_)
        action_();
}

void FooterButton::enterEvent(QEnterEvent*) { setHovered(true); }

void FooterButton::leaveEvent(QEvent*) { setHovered(false); }

// A release outside the button's bounds runs nothing, so a press can be abandoned by dragging
// away. The timer has the button as its context object, so a button deleted before the timer fires
// drops its command.
void FooterButton::mouseReleaseEvent(QMouseEvent* event)
{
    // After the event: the command may rebuild the footer, this button included.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        QTimer::singleShot(0, this, [this] { click(); });
}

void FooterButton::setHovered(bool hovered)
{
    hovered_ = hovered;
    PanelStyle::setTone(title_, hovered ? PanelStyle::Tone::primary : PanelStyle::Tone::secondary);
}

FooterSeparator::FooterSeparator(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(1, 14);
}

void FooterSeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PanelStyle::separator(palette()));
}

} // namespace lexora
