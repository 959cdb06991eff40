/*
 * Paints a checkable button as a sliding switch, with the state kept by QAbstractButton and the
 * colours read from the palette at each paint. The widget is fixed to the size from sizeHint, the
 * track plus room for the focus ring, and paintEvent takes the same room off again.
 */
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
    // Tab reaches the switch, while a click toggles it without taking the focus.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

namespace {

// Room around the track for the focus ring, which must show on the accent of a switch that is on.
constexpr int kRingRoom = 3;

} // namespace

QSize SettingsSwitch::sizeHint() const
{
    // With the ring's room on both sides the widget is 38 by 24 or 32 by 21.
    const QSize track = size_ == Size::small ? QSize(32, 18) : QSize(26, 15);
    return track + QSize(2 * kRingRoom, 2 * kRingRoom);
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kPillDisabledOpacity);
    QRectF track
        = QRectF(rect()).adjusted(kRingRoom + 0.5, kRingRoom + 0.5, -kRingRoom - 0.5, -kRingRoom - 0.5);
    double radius = track.height() / 2;
    QColor fill = isChecked() ? accent(palette()) : withAlpha(primary(palette()), 0.16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    // The knob keeps 2 pixels from the track's edge: a track 17 high gets a knob of 13.
    double knob = track.height() - 4;
    double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(QColor(Qt::white));
    painter.setPen(QPen(withAlpha(QColor(Qt::black), 0.12), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        painter.setOpacity(1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(focusRingPen(palette()));
        // The pen covers 1 to 3 pixels outside the track, leaving a gap of one pixel, and ends
        // half a pixel inside the widget.
        const QRectF ring = track.adjusted(-2, -2, 2, 2);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

} // namespace orvane
