/*
 * Draws a quarter arc over a faint ring and turns it by a timer that runs only while the widget is
 * shown, so a hidden one asks for no repaints.
 */
#include "app/panel/BusyIndicator.h"

#include "app/panel/PanelStyle.h"

#include <QPainter>
#include <QTimer>

namespace lexora {

BusyIndicator::BusyIndicator(QWidget* parent)
    : QWidget(parent)
    , timer_(new QTimer(this))
{
    setObjectName("resultBusy");
    setFixedSize(16, 16);
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees at 50 ms each make a full turn in about 0.6 s.
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_->start();
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_->stop();
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(PanelStyle::fill(palette(), 0.12), 2));
    painter.drawEllipse(ring);
    painter.setPen(
        QPen(PanelStyle::tone(palette(), PanelStyle::Tone::secondary), 2, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts in sixteenths of a degree, counter-clockwise; the minus sign makes the arc
    // turn clockwise.
    painter.drawArc(ring, -angle_ * 16, 90 * 16);
}

} // namespace lexora
