#include "app/settings/PanelPositionPreview.h"

#include "kit/settings_ui/SettingsStyle.h"
#include "kit/system/SymbolRegistry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace lexora {

namespace {

constexpr double kPanelWidth = 0.42;
constexpr double kPanelHeight = 0.40;
constexpr double kPanelRadius = 4;
constexpr double kFieldGap = 4;

QColor white(double alpha) { return orvane::SettingsStyle::withAlpha(Qt::white, alpha); }

void roundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& fill)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, fill);
}

// The panel in miniature: a white card with three lines of items, lifted by a soft shadow.
void miniPanel(QPainter& painter, const QRectF& rect, const QColor& accent)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, kPanelRadius, kPanelRadius);
    for (int step = 3; step >= 1; --step)
        painter.fillPath(shape.translated(0, 1 + step * 0.5),
            orvane::SettingsStyle::withAlpha(Qt::black, 0.25 / (3 * step)));
    painter.fillPath(shape, white(0.95));
    const QColor lines[] = {orvane::SettingsStyle::withAlpha(Qt::gray, 0.35),
        orvane::SettingsStyle::withAlpha(accent, 0.5), orvane::SettingsStyle::withAlpha(Qt::gray, 0.25)};
    double y = rect.top() + 5;
    for (const QColor& color : lines) {
        QRectF line(rect.left() + 5, y, std::max(0.0, rect.width() - 10), 3);
        roundedRect(painter, line, 1.5, color);
        y += 6;
    }
}

void guide(QPainter& painter, bool vertical, double w, double h)
{
    QPen pen(white(0.6), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({3, 3});
    pen.setMiterLimit(10);
    painter.setPen(pen);
    if (vertical)
        painter.drawLine(QPointF(w / 2, 0), QPointF(w / 2, h));
    else
        painter.drawLine(QPointF(0, h / 2), QPointF(w, h / 2));
    painter.setPen(Qt::NoPen);
}

void symbol(QPainter& painter, const char* name, int size, QPointF at, double degrees, bool shadow)
{
    QPixmap image
        = orvane::SymbolRegistry::pixmap(name, size, Qt::white, painter.device()->devicePixelRatioF());
    QSizeF drawn(size, size);
    painter.save();
    painter.translate(at + QPointF(drawn.width() / 2, drawn.height() / 2));
    painter.rotate(degrees);
    QRectF target(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn);
    if (shadow) {
        QPixmap dark
            = orvane::SymbolRegistry::pixmap(name, size, QColor(0, 0, 0, 84), image.devicePixelRatio());
        painter.drawPixmap(target.translated(0.5, 0.5), dark, dark.rect());
    }
    painter.drawPixmap(target, image, image.rect());
    painter.restore();
}

} // namespace

PanelPositionPreview::PanelPositionPreview(PanelPosition position, QWidget* parent)
    : QWidget(parent)
    , position_(position)
{
}

QRectF PanelPositionPreview::panelRect(PanelPosition position, QSizeF size)
{
    const double w = size.width(), h = size.height();
    const double pw = kPanelWidth * w, ph = kPanelHeight * h;
    switch (position) {
    case PanelPosition::selection:
        return {0.17 * w, 0.72 * h - ph - kFieldGap, pw, ph};
    case PanelPosition::mouse:
        return {0.42 * w, 0.38 * h, pw, ph};
    case PanelPosition::center:
        return {(w - pw) / 2, (h - ph) / 2, pw, ph};
    case PanelPosition::remembered:
        return {0.12 * w, 0.16 * h, pw, ph};
    }
    return {};
}

void PanelPositionPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    const QColor accent = orvane::SettingsStyle::accent(palette());

    QLinearGradient ground(0, 0, w, h);
    ground.setColorAt(0, orvane::SettingsStyle::withAlpha(QColor(0x00, 0x7A, 0xFF), 0.55));
    ground.setColorAt(1, orvane::SettingsStyle::withAlpha(QColor(0xAF, 0x52, 0xDE), 0.5));
    painter.fillRect(rect(), ground);

    const QRectF panel = panelRect(position_, size());
    switch (position_) {
    case PanelPosition::selection: {
        roundedRect(painter, {0.08 * w, 0.14 * h, 0.84 * w, 0.76 * h}, 4, white(0.35));
        QRectF field(0.17 * w, 0.72 * h, 0.66 * w, 0.12 * h);
        roundedRect(painter, field, 3, Qt::white);
        const double caretHeight = 0.08 * h;
        painter.fillRect(
            QRectF(field.left() + 6, field.center().y() - caretHeight / 2, 1.5, caretHeight), accent);
        miniPanel(painter, panel, accent);
        break;
    }
    case PanelPosition::mouse:
        miniPanel(painter, panel, accent);
        symbol(painter, "cursorarrow", 13, {0.34 * w, 0.22 * h}, 0, true);
        break;
    case PanelPosition::center:
        guide(painter, true, w, h);
        guide(painter, false, w, h);
        miniPanel(painter, panel, accent);
        break;
    case PanelPosition::remembered:
        miniPanel(painter, panel, accent);
        symbol(painter, "pin.fill", 10, {panel.right() - 6, panel.top() - 7}, 30, false);
        break;
    }
}

} // namespace lexora
