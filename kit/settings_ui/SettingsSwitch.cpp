#include "kit/settings_ui/SettingsSwitch.h"

#include "kit/settings_ui/SettingsStyle.h"

#include <QPainter>

namespace orvane {

using namespace SettingsStyle;

SettingsSwitch::SettingsSwitch(Size size, QWidget* parent)
    : QAbstractButton(parent)
    , size_(size)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

QSize SettingsSwitch::sizeHint() const { return size_ == Size::small ? QSize(32, 18) : QSize(26, 15); }

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kPillDisabledOpacity);
    QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    double radius = track.height() / 2;
    QColor fill = isChecked() ? accent(palette()) : withAlpha(primary(palette()), 0.16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    double knob = track.height() - 4;
    double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(QColor(Qt::white));
    painter.setPen(QPen(withAlpha(QColor(Qt::black), 0.12), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withAlpha(accent(palette()), 0.5), 1.5));
        painter.drawRoundedRect(track, radius, radius);
    }
}

} // namespace orvane
