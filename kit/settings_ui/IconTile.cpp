/*
 * Draws a rounded square with a vertical gradient and a centred white symbol. The drawing is a
 * static function, so code that has a painter but no widget gets the same tile; the widget keeps
 * the parameters and passes its own square. Corner and symbol are fractions of the side, so they
 * scale with it.
 */
#include "kit/settings_ui/IconTile.h"

#include "kit/settings_ui/SettingsStyle.h"
#include "kit/system/SymbolRegistry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace orvane {

IconTile::IconTile(std::string symbol, QColor color, int size, QWidget* parent)
    : IconTile(std::move(symbol), color, size, SettingsStyle::kTileCorner, SettingsStyle::kTileSymbol, parent)
{
}

IconTile::IconTile(
    std::string symbol, QColor color, int size, double corner, double symbolPart, QWidget* parent)
    : QWidget(parent)
    , symbol_(std::move(symbol))
    , color_(color)
    , size_(size)
    , corner_(corner)
    , symbolPart_(symbolPart)
{
    setFixedSize(size, size);
}

void IconTile::setColor(QColor color)
{
    color_ = color;
    update();
}

void IconTile::paint(QPainter& painter, const QRectF& rect, const std::string& symbol, const QColor& color,
    double corner, double symbolPart)
{
    // The painter belongs to the caller; without save and restore the antialiasing hint would stay
    // on for its later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    double radius = rect.width() * corner;
    shape.addRoundedRect(rect, radius, radius);
    // The gradient a single colour gives: a little lighter at the top.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, color.lighter(118));
    gradient.setColorAt(1, color);
    painter.fillPath(shape, gradient);
    // Rounded to whole pixels and at least 1: a side of 28 at 0.52 gives 14.56 + 0.5, cut to 15.
    int glyph = std::max(1, int(rect.width() * symbolPart + 0.5));
    // The symbol is requested at the target's pixel ratio so that it stays sharp on dense screens.
    qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QPixmap pixmap = SymbolRegistry::pixmap(symbol, glyph, Qt::white, ratio);
    QPointF topLeft(rect.center().x() - glyph / 2.0, rect.center().y() - glyph / 2.0);
    painter.drawPixmap(topLeft, pixmap);
    painter.restore();
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, size_, size_), symbol_, color_, corner_, symbolPart_);
}

} // namespace orvane
