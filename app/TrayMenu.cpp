#include "app/TrayMenu.h"

#include "app/core/AppIcon.h"
#include "app/core/AppModel.h"
#include "app/core/WindowOpener.h"
#include "kit/changelog/Changelog.h"
#include "kit/changelog/WhatsNew.h"
#include "kit/updates/Updates.h"

namespace lexora {

TrayMenu::TrayMenu(AppModel& model, WindowOpener& windows, Entries entries, QObject* parent)
    : QObject(parent)
    , model_(model)
    , windows_(windows)
    , entries_(std::move(entries))
    , icon_(appIcon())
{
    auto add = [this](const QString& title, std::function<void()> action) {
        QAction* row = menu_.addAction(title);
        connect(row, &QAction::triggered, this, [action = std::move(action)] {
            if (action)
                action();
        });
        return row;
    };
    add("Панель действий", entries_.showPanel);
    add("Эмодзи", entries_.showEmoji);
    lastResult_ = add("Последний результат ИИ", entries_.showLastResult);
    switcherAnchor_ = menu_.addSeparator();
    add("Настройки…", [this] { windows_.showSettings(std::nullopt); })->setShortcut(QKeySequence("Ctrl+,"));
    whatsNew_ = add({}, [] { orvane::WhatsNew::showHistory(orvane::Changelog::bundled()); });
    updates_ = add({}, [] { orvane::Updates::shared().checkForUpdates(); });
    permissionsRow_ = add("⚠️ Выдать разрешения…",
        [this] { windows_.showSettings(SettingsSection::permissions); });
    menu_.addSeparator();
    add("Выйти из Lexora", entries_.quit)->setShortcut(QKeySequence("Ctrl+Q"));

    icon_.setToolTip("Lexora");
    icon_.setContextMenu(&menu_);
    connect(&menu_, &QMenu::aboutToShow, this, &TrayMenu::refresh);
    lastResultChanges_ = model_.history.lastResult.subscribe([this](const auto&) { refresh(); });
    permissionChanges_ = model_.permissions.subscribe([this](const auto&) { refresh(); });
    refresh();
}

void TrayMenu::refresh()
{
    lastResult_->setEnabled(model_.history.lastResult.get().has_value());
    whatsNew_->setText(QString::fromStdString(orvane::WhatsNew::menuTitle()));
    updates_->setText(QString::fromStdString(orvane::Updates::menuTitle()));
    permissionsRow_->setVisible(!model_.permissions.allGranted());
}

} // namespace lexora
