/*
 * Quotes a source text beside a symbol on a faint rounded ground. It shares
 * `SelectionPreview::shownText`, so line breaks and long texts look the same in both places. The
 * widget paints only the ground; the child labels draw themselves above it.
 */
#include "app/panel/SourceQuote.h"

#include "app/panel/ElidedLabel.h"
#include "app/panel/PanelStyle.h"
#include "app/panel/SelectionPreview.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace lexora {

SourceQuote::SourceQuote(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("sourceQuote");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(6);
    row->addWidget(PanelStyle::symbol("text.quote", PanelStyle::kCalloutFont + 2,
                       PanelStyle::tone(palette(), PanelStyle::Tone::tertiary), this),
        0, Qt::AlignTop);
    text_ = new ElidedLabel(2, this);
    text_->setFont(PanelStyle::font(PanelStyle::kCalloutFont));
    PanelStyle::setTone(text_, PanelStyle::Tone::secondary);
    // The stretch of 1 gives the text all the width the symbol leaves.
    row->addWidget(text_, 1, Qt::AlignTop);
}

void SourceQuote::setText(const QString& text) { text_->setFullText(SelectionPreview::shownText(text)); }

void SourceQuote::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(rect(), 8, 8);
    // Only the rounded shape is filled, so whatever lies behind shows through at the corners.
    painter.fillPath(ground, PanelStyle::fill(palette(), 0.04));
}

} // namespace lexora
