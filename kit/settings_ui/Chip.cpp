/*
 * Paints a capsule-shaped toggle button and reports a size that fits its text and optional symbol.
 * The on flag and the palette are turned into colours at paint time, so no stored colour can go
 * stale. sizeHint and paintEvent count the same padding, symbol and spacing widths and have to be
 * changed together.
 */
#include "kit/settings_ui/Chip.h"

#include "kit/settings_ui/SettingsStyle.h"
#include "kit/system/SymbolRegistry.h"

#include <QPainter>
#include <QPainterPath>

namespace orvane {

using namespace SettingsStyle;

Chip::Chip(const QString& title, std::optional<std::string> symbol, bool on, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(std::move(symbol))
    , on_(on)
{
    setText(title);
    setFont(SettingsStyle::font(kChipFont));
    setFixedHeight(kChipHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
}

void Chip::setOn(bool on)
{
    // Repaints without emitting a signal, so a caller can set the state from its own click handler
    // without a loop.
    on_ = on;
    update();
}

QColor Chip::foregroundColor() const { return on_ ? accent(palette()) : secondary(palette()); }
QColor Chip::fillColor() const
{
    return on_ ? withAlpha(accent(palette()), kChipOnFillAlpha) : QColor(Qt::transparent);
}
QColor Chip::borderColor() const
{
    return on_ ? withAlpha(accent(palette()), kChipOnBorderAlpha)
               : withAlpha(primary(palette()), kChipOffBorderAlpha);
}

QSize Chip::sizeHint() const
{
    int width = 2 * kChipPadding + fontMetrics().horizontalAdvance(text());
    if (symbol_)
        width += kChipSymbolFont + kChipSpacing;
    return {width, kChipHeight};
}

void Chip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kPillDisabledOpacity);
    // Insetting by half a pixel puts the 1-pixel border wholly inside the widget: a height of 24
    // gives a shape from 0.5 to 23.5 with a radius of 11.5.
    QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    double radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, fillColor());
    painter.setPen(QPen(borderColor(), 1));
    painter.drawPath(capsule);
    int x = kChipPadding;
    if (symbol_) {
        QPixmap glyph
            = SymbolRegistry::pixmap(*symbol_, kChipSymbolFont, foregroundColor(), devicePixelRatioF());
        painter.drawPixmap(QPointF(x, (height() - kChipSymbolFont) / 2.0), glyph);
        x += kChipSymbolFont + kChipSpacing;
    }
    painter.setPen(foregroundColor());
    painter.drawText(
        QRect(x, 0, width() - x - kChipPadding, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace orvane
