/*
 * Supplies the panel's screens with text colours, fonts, small ready-styled widgets, and card and
 * shadow painting. Colours are derived from a palette through the shared settings style, so the
 * screens agree with the settings windows. No state is kept here between calls: a label holds its
 * tone in its own palette, and a drag handle is marked by a property on the widget itself.
 */
#include "app/panel/PanelStyle.h"

#include "kit/settings_ui/SettingsStyle.h"
#include "kit/system/SymbolRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRegion>
#include <QWidget>

namespace lexora::PanelStyle {

namespace Style = orvane::SettingsStyle;

QColor tone(const QPalette& palette, Tone tone)
{
    switch (tone) {
    case Tone::primary:
        return Style::primary(palette);
    case Tone::secondary:
        return Style::secondary(palette);
    case Tone::tertiary:
        return Style::tertiary(palette);
    }
    return Style::primary(palette);
}

QColor fill(const QPalette& palette, double alpha)
{
    return Style::withAlpha(Style::primary(palette), alpha);
}

QColor separator(const QPalette& palette) { return Style::withAlpha(Style::primary(palette), 0.15); }

QColor accent(const QPalette& palette) { return Style::accent(palette); }

QFont font(int pixelSize, QFont::Weight weight) { return Style::font(pixelSize, weight); }

void setColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    // Labels draw with WindowText and edit fields with Text, so setting both lets one call serve
    // either kind of widget.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// From the application's palette: the label's own holds the tone it was given last.
void setTone(QLabel* label, Tone tone)
{
    // The qualified name is needed because the parameter `tone` hides the function of that name.
    setColor(label, PanelStyle::tone(QApplication::palette(label), tone));
}

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, Tone tone, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font(pixelSize, weight));
    setTone(label, tone);
    return label;
}

namespace {

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The palette is read at each paint, so a palette change shows without building a new
        // divider.
        painter.fillRect(rect(), separator(palette()));
    }
};

} // namespace

QWidget* divider(QWidget* parent) { return new Divider(parent); }

QLabel* symbol(const char* name, int size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // The label's pixel ratio is passed along because `size` counts logical pixels, which may each
    // cover several on the screen.
    label->setPixmap(orvane::SymbolRegistry::pixmap(name, size, color, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    label->setObjectName(QString::fromUtf8(name));
    return label;
}

QRegion cardRegion(const QRect& rect)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect), kCardRadius, kCardRadius);
    // Points are rounded to whole pixels, so the corners of the region are stepped, not smoothed.
    return QRegion(shape.toFillPolygon().toPolygon());
}

void paintShadow(QPainter& painter, const QRectF& rect, double radius, double blur, double dy, double alpha)
{
    constexpr int kRings = 12;
    painter.save();
    painter.setPen(Qt::NoPen);
    QRectF base = rect.translated(0, dy);
    // Each ring adds a little darkness; together they fall off smoothly towards the edge.
    for (int i = kRings; i >= 1; --i) {
        double grow = blur * i / kRings;
        // Each ring is a filled shape, so the inner area gathers all twelve. With alpha 0.3 the
        // innermost ring (i = 1) gets 0.3 * 2.2 / 12 = 0.055, drawn as 14 of 255; the outermost (i
        // = 12) gets a twelfth of that, drawn as 1.
        double ringAlpha = alpha * 2.2 / kRings * (1.0 - double(i - 1) / kRings);
        QPainterPath path;
        path.addRoundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
        painter.setBrush(QColor(0, 0, 0, int(255 * std::min(1.0, ringAlpha))));
        painter.drawPath(path);
    }
    painter.restore();
}

void makeDragHandle(QWidget* widget) { widget->setProperty(kDragHandleProperty, true); }

bool isDragHandle(const QWidget* widget) { return widget->property(kDragHandleProperty).toBool(); }

} // namespace lexora::PanelStyle
