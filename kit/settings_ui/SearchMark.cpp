/*
 * Lays a highlight over a widget for a limited time. One animation serves as a delay and starts
 * the second, which lowers opacity_ and finally deletes the mark: 1200 + 800 ms, about two seconds
 * in all. An event filter on the target keeps the mark at its size.
 */
#include "kit/settings_ui/SearchMark.h"

#include "kit/settings_ui/SettingsStyle.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace orvane {
namespace {

constexpr double kRadius = 8;
constexpr double kTintAlpha = 0.14;
constexpr double kOutline = 2;

} // namespace

SearchMark* SearchMark::mark(QWidget* target)
{
    for (QObject* child : target->children())
        if (auto* old = dynamic_cast<SearchMark*>(child))
            old->deleteLater();
    return new SearchMark(target);
}

SearchMark::SearchMark(QWidget* target)
    : QWidget(target)
    , fade_(new QVariantAnimation(this))
{
    setObjectName("searchMark");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(target->rect());
    target->installEventFilter(this);
    fade_->setStartValue(1.0);
    fade_->setEndValue(0.0);
    fade_->setDuration(kFadeMs);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toDouble();
        update();
    });
    connect(fade_, &QVariantAnimation::finished, this, &QObject::deleteLater);
    // Held for a moment first, so that the eye finds it after the page has moved.
    QVariantAnimation* hold = new QVariantAnimation(this);
    // The values from 0 to 1 are not used; only the finish matters. As a child of the mark, the
    // delay ends with it if the mark is deleted early.
    hold->setDuration(kHoldMs);
    hold->setStartValue(0);
    hold->setEndValue(1);
    connect(hold, &QVariantAnimation::finished, fade_, [this] { fade_->start(); });
    hold->start(QAbstractAnimation::DeleteWhenStopped);
    raise();
    // A child added to a widget already on screen stays hidden until it is shown.
    show();
}

bool SearchMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void SearchMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplies with the tint's own alpha: halfway through the fade the tint is at 0.5 × 0.14 =
    // 0.07.
    painter.setOpacity(opacity_);
    QColor accent = SettingsStyle::accent(palette());
    QPainterPath path;
    // The pen is centred on the path, so an inset of 1 keeps the 2 wide outline whole.
    const double inset = kOutline / 2;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
    QColor tint = accent;
    tint.setAlphaF(kTintAlpha);
    painter.fillPath(path, tint);
    painter.setPen(QPen(accent, kOutline));
    painter.drawPath(path);
}

} // namespace orvane
