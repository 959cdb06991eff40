/*
 * Paints three rounded placeholder bars whose opacity pulses. The animation writes `opacity_` and
 * requests a repaint, and `paintEvent` reads it back. Show and hide events start and stop the
 * animation, so a hidden widget costs no timer work.
 */
#include "app/panel/SkeletonLines.h"

#include "app/panel/PanelStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace lexora {
namespace {

constexpr int kBar = 10;
constexpr int kSpacing = 9;

} // namespace

SkeletonLines::SkeletonLines(QWidget* parent)
    : QWidget(parent)
    , pulse_(new QVariantAnimation(this))
{
    setObjectName("skeletonLines");
    // Three bars and the two gaps between them: 3 * 10 + 2 * 9 = 48 pixels.
    setFixedHeight(3 * kBar + 2 * kSpacing);
    // Full to 45 % and back, 0.8 s each way, for as long as it is shown.
    pulse_->setDuration(1600);
    pulse_->setKeyValueAt(0, 1.0);
    pulse_->setKeyValueAt(0.5, 0.45);
    pulse_->setKeyValueAt(1, 1.0);
    // The easing runs over the whole 1.6 s cycle; being symmetric, it still reaches the 0.45 key
    // at 0.8 s.
    pulse_->setEasingCurve(QEasingCurve::InOutSine);
    pulse_->setLoopCount(-1);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toDouble();
        update();
    });
}

void SkeletonLines::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    pulse_->start();
}

void SkeletonLines::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    pulse_->stop();
}

void SkeletonLines::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    for (int i = 0; i < 3; ++i) {
        QPainterPath bar;
        // The bars start at y = 0, 19 and 38; in a widget 200 pixels wide they measure 184, 150
        // and 100.
        bar.addRoundedRect(QRectF(0, i * (kBar + kSpacing), width() * kWidths[i], kBar), 4, 4);
        painter.fillPath(bar, PanelStyle::fill(palette(), 0.08));
    }
}

} // namespace lexora
