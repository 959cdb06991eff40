#include "kit/settings_ui/RemovableChip.h"

#include "kit/settings_ui/SettingsStyle.h"
#include "kit/system/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace orvane {

using namespace SettingsStyle;

namespace {

constexpr int kSpacing = 4;
constexpr QMargins kPadding{8, 3, 5, 3};
constexpr int kCalloutFont = 12;
constexpr int kGlyph = 12;
constexpr double kFillAlpha = 0.15;

} // namespace

RemovableChip::RemovableChip(const QString& text, std::function<void()> remove, QWidget* parent)
    : QWidget(parent)
    , text_(label(text, kCalloutFont, QFont::Normal, "title"))
    , remove_(new QToolButton(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding);
    row->setSpacing(kSpacing);
    text_->setVisible(!text.isEmpty());
    row->addWidget(text_);
    remove_->setAutoRaise(true);
    remove_->setAccessibleName(text.isEmpty() ? QStringLiteral("Удалить") : QStringLiteral("Удалить «%1»").arg(text));
    remove_->setIcon(
        SymbolRegistry::pixmap("xmark.circle.fill", kGlyph, secondary(palette()), devicePixelRatioF()));
    remove_->setIconSize(QSize(kGlyph, kGlyph));
    remove_->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    row->addWidget(remove_);
    connect(remove_, &QToolButton::clicked, this, [remove = std::move(remove)] {
        if (remove)
            remove();
    });
}

void RemovableChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    QRectF bounds(rect());
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, withAlpha(secondary(palette()), kFillAlpha));
}

} // namespace orvane
