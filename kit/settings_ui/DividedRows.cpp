/*
 * Stacks a card's rows in a vertical layout with no spacing, so the gap between two rows is the
 * one-pixel divider put between them. The card paints only its rounded ground; each line is a
 * child widget that takes its colour from the palette whenever it paints.
 */
#include "kit/settings_ui/DividedRows.h"

#include "kit/settings_ui/SettingsStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace orvane {

using namespace SettingsStyle;

DividedRows::DividedRows(QWidget* parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void DividedRows::addRow(QWidget* row)
{
    // The divider is added ahead of the row it belongs to: three rows give five layout items, so a
    // row's place in the layout is not its row number.
    if (rows_ > 0) {
        auto* inset = new QWidget(this);
        auto* box = new QHBoxLayout(inset);
        box->setContentsMargins(kDividerInset, 0, kDividerInset, 0);
        box->addWidget(new Divider(inset));
        layout_->addWidget(inset);
    }
    layout_->addWidget(row);
    ++rows_;
}

void DividedRows::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    painter.fillPath(shape, cardFill(palette()));
}

Divider::Divider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), quaternary(palette()));
}

VerticalRule::VerticalRule(double alpha, QWidget* parent)
    : QWidget(parent)
    , alpha_(alpha)
{
    setFixedWidth(1);
}

void VerticalRule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), withAlpha(primary(palette()), alpha_));
}

} // namespace orvane
