#include "app/TrayMenu.h"

#include "app/runtime/AppIcon.h"
#include "app/runtime/AppModel.h"
#include "app/runtime/WindowOpener.h"
#include "kit/changelog/Changelog.h"
#include "kit/changelog/WhatsNew.h"
#include "kit/system/MenuText.h"
#include "kit/updates/Updates.h"

#include <QActionEvent>
#include <QCursor>
#include <QScreen>

namespace lexora {

namespace {

// The check mark column, the shortcut column and the frame beside a row's text.
constexpr int kRowChromeWidth = 160;
// The row's whole text, and what it shows after being cut to the screen.
constexpr const char* kFullTextProperty = "lexoraFullText";
constexpr const char* kShownTextProperty = "lexoraShownText";

} // namespace

TrayMenu::TrayMenu(
    AppModel& model, WindowOpener& windows, orvane::Updates& updates, Entries entries, QObject* parent)
    : QObject(parent)
    , model_(model)
    , windows_(windows)
    , updater_(updates)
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
    updates_ = add({}, [this] { updater_.checkForUpdates(); });
    permissionsRow_ = add("⚠️ Выдать разрешения…",
        [this] { windows_.showSettings(SettingsSection::permissions); });
    menu_.addSeparator();
    add("Выйти из Lexora", entries_.quit)->setShortcut(QKeySequence("Ctrl+Q"));

    icon_.setToolTip("Lexora");
    icon_.setContextMenu(&menu_);
    // The item's only action is its menu: a left click opens it as the right one does.
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && !menu_.isVisible())
            menu_.popup(QCursor::pos());
    });
    menu_.setToolTipsVisible(true);
    menu_.installEventFilter(this);
    // Rows are measured as the menu opens: the fonts are not loaded before the icon shows.
    connect(&menu_, &QMenu::aboutToShow, this, [this] {
        refresh();
        for (QAction* row : menu_.actions())
            fitToScreen(row);
    });
    lastResultChanges_ = model_.history.lastResult.subscribe([this](const auto&) { refresh(); });
    permissionChanges_ = model_.permissions.subscribe([this](const auto&) { refresh(); });
    refresh();
}

void TrayMenu::refresh()
{
    if (menu_.isVisible())
        return;
    lastResult_->setEnabled(model_.history.lastResult.get().has_value());
    whatsNew_->setText(QString::fromStdString(orvane::WhatsNew::menuTitle()));
    updates_->setText(QString::fromStdString(orvane::Updates::menuTitle()));
    // A build without an update feed has nothing to check; the About page says why.
    updates_->setEnabled(updater_.isConfigured());
    permissionsRow_->setVisible(!model_.permissions.allGranted());
}

int TrayMenu::maxRowTextWidth(const QMenu& menu)
{
    QScreen* screen = menu.screen();
    if (!screen)
        return QWIDGETSIZE_MAX;
    return std::max(screen->availableGeometry().width() - kRowChromeWidth, 1);
}

bool TrayMenu::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged) && menu_.isVisible())
        fitToScreen(static_cast<QActionEvent*>(event)->action());
    return QObject::eventFilter(watched, event);
}

void TrayMenu::fitToScreen(QAction* row)
{
    if (row->isSeparator())
        return;
    // Our own cut changes the row too: only a text set by someone else is a new whole text.
    if (row->text() != row->property(kShownTextProperty).toString())
        row->setProperty(kFullTextProperty, row->text());
    // The cut is made in what the row shows, so it never splits an escaped "&&".
    const QString full = orvane::MenuText::shown(row->property(kFullTextProperty).toString());
    const QString shown = menu_.fontMetrics().elidedText(full, Qt::ElideMiddle, maxRowTextWidth(menu_));
    const QString text = shown == full ? row->property(kFullTextProperty).toString()
                                       : orvane::MenuText::escaped(shown);
    row->setProperty(kShownTextProperty, text);
    row->setToolTip(shown == full ? QString() : full);
    row->setText(text);
}

} // namespace lexora
