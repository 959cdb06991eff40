/*
 * Draws a rounded button by hand, taking fill, text colour and opacity from the public getters.
 * sizeHint() and paintEvent() both count on the same side padding and a gap of 4 after the icon,
 * so those must change together.
 */
#include "kit/settings_ui/PillButton.h"

#include "kit/settings_ui/SettingsStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace orvane {

using namespace SettingsStyle;

namespace {

constexpr double kProminentRingInset = 2.5;

} // namespace

PillButton::PillButton(const QString& text, bool prominent, QWidget* parent)
    : QAbstractButton(parent)
    , prominent_(prominent)
{
    setText(text);
    setFont(SettingsStyle::font(kPillFont, QFont::Medium));
    setFixedHeight(kPillHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Tab reaches the button, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void PillButton::setDestructive(bool destructive)
{
    // Changes the look only of a button that is not prominent, since textColor() tests prominent_
    // first.
    destructive_ = destructive;
    update();
}

QColor PillButton::textColor() const
{
    if (prominent_)
        return Qt::white;
    return destructive_ ? red(palette()) : primary(palette());
}

QColor PillButton::fillColor() const { return prominent_ ? accent(palette()) : fieldFill(palette()); }

double PillButton::drawnOpacity() const
{
    // Tested before the pressed state, so a disabled button has one look whether down or not.
    if (!isEnabled())
        return kPillDisabledOpacity;
    return isDown() ? kPillPressedOpacity : 1.0;
}

QSize PillButton::sizeHint() const
{
    int width = fontMetrics().horizontalAdvance(text()) + 2 * kPillPadding;
    // An icon 16 wide adds 16 + 4 = 20.
    if (!icon().isNull())
        width += iconSize().width() + 4;
    return {width, kPillHeight};
}

void PillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawnOpacity());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kPillRadius, kPillRadius);
    painter.fillPath(shape, fillColor());
    QRect inner = rect().adjusted(kPillPadding, 0, -kPillPadding, 0);
    if (!icon().isNull()) {
        QSize size = iconSize();
        icon().paint(
            &painter, QRect(inner.left(), (height() - size.height()) / 2, size.width(), size.height()));
        // Moves only the left edge, so the text is centred in what remains beside the icon.
        inner.setLeft(inner.left() + size.width() + 4);
    }
    painter.setPen(textColor());
    painter.drawText(inner, Qt::AlignCenter, text());
    if (hasFocus()) {
        // Inside the edge, where all of the ring shows. A ring of the accent would vanish on the
        // accent's own fill: there it is drawn in the text's colour, a little further in.
        painter.setOpacity(1);
        // The corner radius shrinks by the same inset, which keeps the ring parallel to the
        // button's edge.
        const double inset = prominent_ ? kProminentRingInset : kFocusRingWidth / 2;
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kPillRadius - inset,
            kPillRadius - inset);
        painter.setPen(prominent_ ? QPen(textColor(), kFocusRingWidth) : focusRingPen(palette()));
        painter.drawPath(ring);
    }
}

} // namespace orvane
