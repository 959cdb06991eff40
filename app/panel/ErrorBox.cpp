/*
 * Lays out a warning symbol beside a wrapping message and, below them, a link that runs the
 * callback given at construction. set() fills in the text and decides whether the link shows,
 * while the tinted rounded ground is painted by hand under the child widgets.
 */
#include "app/panel/ErrorBox.h"

#include "app/panel/PanelStyle.h"
#include "kit/settings_ui/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace lexora {

ErrorBox::ErrorBox(std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent)
{
    setObjectName("errorBox");
    // The symbol, text and link take their colours from the palette once, here, while paintEvent()
    // reads the palette again at each paint.
    QColor red = orvane::SettingsStyle::red(palette());
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(6);
    auto* line = new QHBoxLayout();
    line->setSpacing(6);
    line->addWidget(PanelStyle::symbol("exclamationmark.triangle", PanelStyle::kCalloutFont + 2, red, this),
        0, Qt::AlignTop);
    text_ = PanelStyle::label({}, PanelStyle::kCalloutFont, QFont::Normal, PanelStyle::Tone::primary, this);
    text_->setObjectName("errorText");
    text_->setWordWrap(true);
    PanelStyle::setColor(text_, red);
    // The stretch of 1 gives the text the width the symbol leaves, so the wrapping follows the
    // width of the box.
    line->addWidget(text_, 1);
    stack->addLayout(line);

    link_ = new QToolButton(this);
    link_->setObjectName("openAISettings");
    link_->setText("Открыть настройки ИИ →");
    link_->setAutoRaise(true);
    link_->setFont(PanelStyle::font(PanelStyle::kCalloutFont));
    link_->setCursor(Qt::PointingHandCursor);
    link_->setFocusPolicy(Qt::NoFocus);
    link_->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; color: %1; padding: 0; }")
            .arg(PanelStyle::accent(palette()).name()));
    // An empty callback is allowed and leaves the click without effect.
    QObject::connect(link_, &QToolButton::clicked, this, [openSettings = std::move(openSettings)] {
        if (openSettings)
            openSettings();
    });
    stack->addWidget(link_, 0, Qt::AlignLeft);
}

void ErrorBox::set(const QString& text, bool needsKey)
{
    text_->setText(text);
    link_->setVisible(needsKey);
}

void ErrorBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(rect(), 8, 8);
    painter.fillPath(ground, orvane::SettingsStyle::withAlpha(orvane::SettingsStyle::red(palette()), 0.08));
}

} // namespace lexora
