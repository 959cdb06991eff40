/*
 * Builds the widget a toast shows: an icon beside a column of one or two text labels, over a
 * painted rounded card. `make` fills the layouts, lets the outer one settle and sizes the card to
 * it, so the caller gets a widget ready to place. Labels created without a parent pass to the card
 * once their layout is attached to it.
 */
#include "kit/system/ToastView.h"

#include "kit/system/SymbolRegistry.h"
#include "kit/system/Toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orvane::ToastView {
namespace {

const QColor kOrange(255, 149, 0);
const QColor kGreen(52, 199, 89);
// A dark heads-up card that reads over light and dark windows alike.
const QColor kCardColor(30, 30, 32, 214);
const QColor kCardBorder(255, 255, 255, 28);
const QColor kTitleColor(255, 255, 255, 235);
const QColor kDetailColor(255, 255, 255, 150);

class Card final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the one-pixel border on pixel centres: on a card 200 wide the
        // path runs from 0.5 to 199.5, so the stroke covers 0 to 200 and is not clipped at the
        // edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
        painter.fillPath(path, kCardColor);
        painter.setPen(QPen(kCardBorder, 1));
        painter.drawPath(path);
    }
};

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color)
{
    auto* result = new QLabel(text);
    QFont font = result->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    result->setFont(font);
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, color);
    result->setPalette(palette);
    // Without this, text with angle brackets could be detected as rich text and lose characters.
    result->setTextFormat(Qt::PlainText);
    return result;
}

} // namespace

QColor symbolTint(std::string_view symbol) { return Toast::isWarningSymbol(symbol) ? kOrange : kGreen; }

QWidget* make(
    const QString& title, const std::optional<QString>& detail, std::string_view symbol, QWidget* parent)
{
    auto* card = new Card(parent);
    // Keeps the corners outside the rounded path see-through.
    card->setAttribute(Qt::WA_TranslucentBackground);

    auto* icon = new QLabel;
    // The size is fixed even when no pixmap follows, so the text starts at the same place beside
    // an empty icon.
    icon->setFixedSize(kSymbolSize, kSymbolSize);
    // A name that is no known symbol shows an empty icon.
    if (SymbolRegistry::contains(symbol))
        icon->setPixmap(
            SymbolRegistry::pixmap(symbol, kSymbolSize, symbolTint(symbol), card->devicePixelRatioF()));

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->setContentsMargins(0, 0, 0, 0);
    text->addWidget(label(title, kTitlePixelSize, QFont::DemiBold, kTitleColor));
    if (detail && !detail->isEmpty()) {
        QLabel* second = label(*detail, kDetailPixelSize, QFont::Normal, kDetailColor);
        second->setWordWrap(true);
        // Wrap only past the maximum width, as a label with a preferred layout width does.
        int natural = second->fontMetrics().horizontalAdvance(*detail) + 1;
        // A natural width of 200 gives a one-line label of 200 pixels; 500 is cut to 320 and
        // wraps.
        second->setFixedWidth(std::min(natural, kDetailMaxWidth));
        // Past four lines the rest is cut off below the fourth, not around the middle.
        second->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        second->setMaximumHeight(second->fontMetrics().lineSpacing() * kDetailMaxLines);
        text->addWidget(second);
    }

    auto* row = new QHBoxLayout(card);
    row->setSpacing(10);
    row->setContentsMargins(14, 10, 16, 10);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addLayout(text);
    // The layout has to settle before its size hint is read. With a 320-pixel detail under a
    // shorter title, the card becomes 14 + 20 + 10 + 320 + 16 = 380 wide.
    row->activate();
    card->resize(card->sizeHint());
    return card;
}

} // namespace orvane::ToastView
