#include "app/panel/PanelRootView.h"

#include "app/panel/PanelStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>

namespace lexora {
namespace {

constexpr double kFillOpacity = 0.96;
constexpr double kOutlineOpacity = 0.6;

} // namespace

PanelRootView::PanelRootView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("panelRoot");
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(
        PanelStyle::kCardWidth + 2 * PanelStyle::kBand, PanelStyle::kCardHeight + 2 * PanelStyle::kBand);
    card_ = new QWidget(this);
    card_->setObjectName("panelCard");
    card_->setGeometry(PanelStyle::kBand, PanelStyle::kBand, PanelStyle::kCardWidth, PanelStyle::kCardHeight);
    // Nothing of a screen shows outside the rounded card.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card_->rect()), PanelStyle::kCardRadius, PanelStyle::kCardRadius);
    card_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    screens_ = new QStackedLayout(card_);
    screens_->setContentsMargins(0, 0, 0, 0);
}

void PanelRootView::setScreens(QWidget* list, QWidget* result, QWidget* emoji)
{
    for (QWidget* screen : {list, result, emoji})
        screens_->addWidget(screen);
    showScreen(screen_);
}

void PanelRootView::showScreen(Screen screen)
{
    screen_ = screen;
    if (screens_->count() > int(screen))
        screens_->setCurrentIndex(int(screen));
}

QWidget* PanelRootView::current() const { return screens_->currentWidget(); }

void PanelRootView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF card(PanelStyle::kBand, PanelStyle::kBand, PanelStyle::kCardWidth, PanelStyle::kCardHeight);
    PanelStyle::paintShadow(painter, card, PanelStyle::kCardRadius, 30, 14, 0.22);
    QPainterPath shape;
    shape.addRoundedRect(card, PanelStyle::kCardRadius, PanelStyle::kCardRadius);
    QColor fill = palette().color(QPalette::Base);
    fill.setAlphaF(float(kFillOpacity));
    painter.fillPath(shape, fill);
    // The outline is stroked inside the card's edge.
    QPainterPath inner;
    inner.addRoundedRect(card.adjusted(0.25, 0.25, -0.25, -0.25), PanelStyle::kCardRadius - 0.25,
        PanelStyle::kCardRadius - 0.25);
    QColor outline = PanelStyle::separator(palette());
    outline.setAlphaF(outline.alphaF() * float(kOutlineOpacity));
    painter.setPen(QPen(outline, 0.5));
    painter.drawPath(inner);
}

} // namespace lexora
