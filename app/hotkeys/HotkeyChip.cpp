#include "app/hotkeys/HotkeyChip.h"

#include "app/hotkeys/HotkeyLabel.h"
#include "kit/system/SymbolRegistry.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace lexora {

HotkeyChip::HotkeyChip(const std::string& title, bool isFailed, std::function<void()> remove, QWidget* parent)
    : QFrame(parent)
    , removeButton_(new QToolButton(this))
{
    setObjectName("hotkeyChip");
    setStyleSheet("#hotkeyChip { border: 1px solid rgba(128, 128, 128, 0.35); border-radius: 6px; }");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(9, 3, 7, 3);
    row->setSpacing(6);
    if (isFailed) {
        auto* warning = new QLabel(this);
        warning->setObjectName("hotkeyChipWarning");
        warning->setPixmap(orvane::SymbolRegistry::pixmap(
            "exclamationmark.triangle.fill", 12, QColor(255, 149, 0), devicePixelRatioF()));
        row->addWidget(warning);
    }
    auto* label = new HotkeyLabel(QString::fromStdString(title), this);
    label->setObjectName("hotkeyChipTitle");
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(label);

    removeButton_->setObjectName("hotkeyChipRemove");
    removeButton_->setAutoRaise(true);
    removeButton_->setToolTip("Удалить");
    removeButton_->setAccessibleName("Удалить сочетание " + QString::fromStdString(title));
    // Reached by Tab too: it shows while it holds the focus, not only under the pointer.
    removeButton_->installEventFilter(this);
    removeButton_->setIcon(QIcon(orvane::SymbolRegistry::pixmap(
        "xmark", 9, palette().color(QPalette::PlaceholderText), devicePixelRatioF())));
    auto* opacity = new QGraphicsOpacityEffect(removeButton_);
    opacity->setOpacity(0);
    removeButton_->setGraphicsEffect(opacity);
    connect(removeButton_, &QToolButton::clicked, this, [remove = std::move(remove)] {
        if (remove)
            remove();
    });
    row->addWidget(removeButton_);
    setToolTip(isFailed ? kTakenTooltip : QString::fromStdString(title));
}

void HotkeyChip::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    showRemoveButton();
    QFrame::enterEvent(event);
}

void HotkeyChip::leaveEvent(QEvent* event)
{
    hovered_ = false;
    showRemoveButton();
    QFrame::leaveEvent(event);
}

bool HotkeyChip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == removeButton_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        showRemoveButton();
    return QFrame::eventFilter(watched, event);
}

void HotkeyChip::showRemoveButton()
{
    const bool shown = hovered_ || removeButton_->hasFocus();
    static_cast<QGraphicsOpacityEffect*>(removeButton_->graphicsEffect())->setOpacity(shown ? 1 : 0);
}

} // namespace lexora
