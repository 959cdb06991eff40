/*
 * Measures and draws key caps both as a widget and, through the static paint(), straight onto
 * another painter. Both ways take their size from sizeFor(), so a row that paints a cap can
 * reserve exactly the space it will fill.
 */
#include "app/panel/KeyCap.h"

#include "app/panel/PanelStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace lexora {
namespace {

QFont capFont() { return PanelStyle::font(KeyCap::kFont, QFont::Medium); }

} // namespace

// A key other than the four symbols comes back unchanged.
QString displayKey(const QString& key)
{
    if (key == QStringLiteral("⌘"))
        return kCommandKey;
    if (key == QStringLiteral("⌥"))
        return QStringLiteral("Alt");
    if (key == QStringLiteral("⇧"))
        return QStringLiteral("Shift");
    if (key == QStringLiteral("⌃"))
        return QStringLiteral("Super");
    return key;
}

KeyCap::KeyCap(const QString& key, QWidget* parent)
    : QWidget(parent)
    , key_(key)
{
    setFixedSize(sizeFor(key));
    setAccessibleName(key);
}

QSize KeyCap::sizeHint() const { return sizeFor(key_); }

QSize KeyCap::sizeFor(const QString& key)
{
    double text = QFontMetricsF(capFont()).horizontalAdvance(key);
    // The minimum applies before the padding, which only labels longer than one character get: a
    // letter 8 wide gives 18, and a word 22.4 wide gives 23 + 8 = 31.
    int width = std::max(kMinSide, int(std::ceil(text))) + (key.size() > 1 ? 2 * kWordPadding : 0);
    return {width, kMinSide};
}

int KeyCap::paint(QPainter& painter, QPointF topLeft, const QString& key, const QPalette& palette)
{
    QSize size = sizeFor(key);
    QRectF rect(topLeft, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, kRadius, kRadius);
    painter.fillPath(path, PanelStyle::fill(palette, 0.08));
    painter.setFont(capFont());
    painter.setPen(PanelStyle::tone(palette, PanelStyle::Tone::secondary));
    painter.drawText(rect, Qt::AlignCenter, key);
    painter.restore();
    return size.width();
}

void KeyCap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), key_, palette());
}

} // namespace lexora
