#include "app/hotkeys/HotkeyField.h"

#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/HotkeyChip.h"
#include "app/hotkeys/HotkeyRecorder.h"
#include "app/hotkeys/HotkeysStore.h"
#include "core/hotkeys/KeyNames.h"
#include "kit/settings_ui/IconRow.h"
#include "kit/settings_ui/SettingRow.h"
#include "kit/system/SymbolRegistry.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace lexora {

HotkeyField::HotkeyField(
    HotkeyTarget target, HotkeysStore& store, HotkeyRecorder& recorder, HotkeyCenter& center, QWidget* parent)
    : QWidget(parent)
    , target_(std::move(target))
    , store_(store)
    , recorder_(recorder)
    , center_(center)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* rowHolder = new QWidget(this);
    rowHolder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred); // never squeezed
    row_ = new QHBoxLayout(rowHolder);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(6);
    column->addWidget(rowHolder, 0, Qt::AlignRight);
    message_ = new QLabel(this);
    message_->setObjectName("hotkeyFieldMessage");
    message_->setStyleSheet("color: rgb(255, 149, 0); font-size: small;");
    message_->setWordWrap(true);
    column->addWidget(message_, 0, Qt::AlignRight);

    auto redraw = [this](const auto&) { rebuild(); };
    subscriptions_.push_back(recorder_.target.subscribe(redraw));
    subscriptions_.push_back(recorder_.live.subscribe(redraw));
    subscriptions_.push_back(recorder_.message.subscribe(redraw));
    subscriptions_.push_back(store_.bindings.subscribe(redraw));
    subscriptions_.push_back(center_.failed.subscribe(redraw));
    subscriptions_.push_back(KeyNames::onNamesChanged([this] { rebuild(); }));
    rebuild();
}

bool HotkeyField::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        nameAddButton();
    return QWidget::event(event);
}

void HotkeyField::nameAddButton()
{
    if (!add_)
        return;
    QString row;
    for (QWidget* up = parentWidget(); up && row.isEmpty(); up = up->parentWidget()) {
        if (auto* setting = dynamic_cast<orvane::SettingRow*>(up))
            row = setting->titleLabel()->text();
        else if (auto* icon = dynamic_cast<orvane::IconRow*>(up))
            row = icon->titleLabel()->text();
    }
    add_->setAccessibleName(row.isEmpty() ? QString(kAddName) : QString(kAddName) + " для «" + row + "»");
}

void HotkeyField::rebuild()
{
    add_ = nullptr;
    while (QLayoutItem* item = row_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const Hotkey& hotkey : store_.bindings->hotkeys(target_)) {
        auto remove = [this, hotkey] { store_.remove(hotkey, target_); };
        row_->addWidget(new HotkeyChip(KeyNames::display(hotkey), center_.failed->contains(hotkey), remove));
    }
    if (recorder_.target.get() == target_) {
        const std::string& live = recorder_.live.get();
        auto* capsule = new QLabel(live.empty() ? QString(kPrompt) : QString::fromStdString(live + "…"));
        capsule->setObjectName("hotkeyFieldRecording");
        capsule->setStyleSheet("QLabel { padding: 4px 10px; border: 1px solid palette(highlight);"
                               " border-radius: 10px; background: rgba(0, 122, 255, 0.15); }");
        row_->addWidget(capsule);
    } else {
        auto* add = new QToolButton;
        add_ = add;
        add->setObjectName("hotkeyFieldAdd");
        add->setAutoRaise(true);
        add->setToolTip(kAddTooltip);
        nameAddButton();
        add->setIcon(
            QIcon(orvane::SymbolRegistry::pixmap("plus", 14, palette().color(QPalette::ButtonText))));
        connect(add, &QToolButton::clicked, this, [this] { recorder_.start(target_); });
        row_->addWidget(add);
    }
    const auto& message = recorder_.message.get();
    bool shown = message && message->target == target_;
    message_->setText(shown ? QString::fromStdString(message->text) : QString());
    message_->setVisible(shown);
}

} // namespace lexora
