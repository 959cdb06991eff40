/*
 * Puts a label and a small button on a capsule that the widget paints, and passes the button's
 * click to the callback. The focus ring involves both widgets: eventFilter() notices the button's
 * focus changing and asks for a repaint, and paintEvent() then checks whether the button has the
 * focus.
 */
#include "kit/settings_ui/RemovableChip.h"

#include "kit/settings_ui/SettingsStyle.h"
#include "kit/system/SymbolRegistry.h"

#include <QEvent>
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
    // A hidden label takes no room in the layout, so a chip without text shrinks to its button.
    text_->setVisible(!text.isEmpty());
    row->addWidget(text_);
    remove_->setAutoRaise(true);
    // The button shows only an icon; with the chip's text in its name, a screen reader can tell
    // one chip's button from another's.
    remove_->setAccessibleName(
        text.isEmpty() ? QStringLiteral("Удалить") : QStringLiteral("Удалить «%1»").arg(text));
    remove_->setIcon(
        SymbolRegistry::pixmap("xmark.circle.fill", kGlyph, secondary(palette()), devicePixelRatioF()));
    remove_->setIconSize(QSize(kGlyph, kGlyph));
    remove_->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    row->addWidget(remove_);
    remove_->installEventFilter(this);
    connect(remove_, &QToolButton::clicked, this, [remove = std::move(remove)] {
        // Calling an empty std::function would throw, so a chip may be made without a callback.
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
    // Half the height as radius makes the ends half circles: 10 for a chip 20 high.
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, withAlpha(secondary(palette()), kFillAlpha));
    // The «×» alone is too small to show a ring of its own.
    if (remove_->hasFocus()) {
        // Drawn a little inside, so that the widget's edge does not cut the stroke; a height of 20
        // gives a ring 18.5 high with radius 9.25.
        const QRectF around = bounds.adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(focusRingPen(palette()));
        painter.drawRoundedRect(around, around.height() / 2, around.height() / 2);
    }
}

bool RemovableChip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == remove_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace orvane
