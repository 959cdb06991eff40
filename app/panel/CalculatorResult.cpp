/*
 * Lays out an expression, an equals sign and a result on one line and fits them to the widget's
 * width. A new text and a resize both end in fit(), which measures the texts at full size, picks
 * one font size for all three and then fixes the width of each label.
 */
#include "app/panel/CalculatorResult.h"

#include "app/panel/PanelStyle.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <cmath>

namespace lexora {
namespace {

constexpr int kSpacing = 10;
constexpr int kPaddingH = 14;

QFont lineFont(int size, QFont::Weight weight = QFont::Normal) { return PanelStyle::font(size, weight); }

} // namespace

CalculatorResult::CalculatorResult(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("calculatorResult");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPaddingH, 0, kPaddingH, 10);
    row->setSpacing(kSpacing);
    using PanelStyle::Tone;
    expression_ = PanelStyle::label({}, kFont, QFont::Normal, Tone::secondary, this);
    expression_->setObjectName("calculatorExpression");
    equals_ = PanelStyle::label("=", kFont, QFont::Normal, Tone::tertiary, this);
    result_ = PanelStyle::label({}, kFont, QFont::DemiBold, Tone::primary, this);
    result_->setObjectName("calculatorValue");
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* label : {expression_, equals_, result_})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(expression_);
    row->addWidget(equals_);
    row->addWidget(result_);
    row->addStretch(1);
}

int CalculatorResult::fittedFontSize(double natural, double available)
{
    if (natural <= available || natural <= 0)
        return kFont;
    // Text 400 wide in 300 gives a scale of 0.75 and size 18; text 1000 wide stops at the minimum
    // scale, size 12. Sizes round down so that the text does not outgrow the space.
    double scale = std::max(kMinScale, available / natural);
    return std::max(int(std::floor(kFont * kMinScale)), int(std::floor(kFont * scale)));
}

void CalculatorResult::set(const QString& expression, const QString& result)
{
    expression_->setText(expression);
    result_->setText(result);
    fit();
}

void CalculatorResult::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fit();
}

void CalculatorResult::fit()
{
    auto widthAt = [&](int size) {
        return QFontMetricsF(lineFont(size)).horizontalAdvance(expression_->text() + "=")
            + QFontMetricsF(lineFont(size, QFont::DemiBold)).horizontalAdvance(result_->text());
    };
    // The margins on both sides and the two gaps between the three labels are not available to
    // text: a width of 520 leaves 520 - 28 - 20 = 472.
    double available = width() - 2 * kPaddingH - 2 * kSpacing;
    int size = fittedFontSize(widthAt(kFont), available);
    expression_->setFont(lineFont(size));
    equals_->setFont(lineFont(size));
    result_->setFont(lineFont(size, QFont::DemiBold));
    // Still too wide at half size: the texts are cut (the result last).
    double natural = widthAt(size);
    QFontMetricsF metrics(lineFont(size));
    int widthExpression = int(metrics.horizontalAdvance(expression_->text())) + 1;
    // The added pixel makes up for the fraction that int() drops, which could otherwise cut the
    // last character.
    int widthResult
        = int(QFontMetricsF(lineFont(size, QFont::DemiBold)).horizontalAdvance(result_->text())) + 1;
    if (natural > available) {
        int share = std::max(0, int(available) - int(metrics.horizontalAdvance("="))) / 2;
        widthExpression = std::min(widthExpression, share);
        // The result may also take what a short expression leaves: with 300 available and an
        // expression 50 wide, its limit is 250 rather than the half share.
        widthResult = std::min(widthResult, std::max(share, int(available) - widthExpression));
    }
    expression_->setMinimumWidth(widthExpression);
    expression_->setMaximumWidth(widthExpression);
    result_->setMinimumWidth(widthResult);
    result_->setMaximumWidth(widthResult);
    equals_->setFixedWidth(int(metrics.horizontalAdvance("=")) + 1);
}

} // namespace lexora
