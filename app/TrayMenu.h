#pragma once

#include "base/Observable.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>

namespace orvane {
class Updates;
}

namespace lexora {

class AppModel;
class WindowOpener;

// The tray item and its menu, opened by either button. The rows follow the last AI result and the
// permissions, read again whenever the menu is about to show and, while it is closed, whenever
// that state changes: an open menu keeps its rows. Rows too long for the screen are cut short
// with "…" as the menu opens. The layout switcher keeps its own group before `switcherAnchor()`.
// Main thread.
class TrayMenu final : public QObject {
public:
    struct Entries {
        // The action panel's three entries.
        std::function<void()> showPanel;
        std::function<void()> showEmoji;
        std::function<void()> showLastResult;
        std::function<void()> quit;
    };

    TrayMenu(AppModel& model, WindowOpener& windows, orvane::Updates& updates, Entries entries,
        QObject* parent = nullptr);

    QMenu& menu() { return menu_; }
    QSystemTrayIcon& icon() { return icon_; }
    // Shows the item in the tray (when the desktop has one).
    void show() { icon_.show(); }
    void refresh();
    // The divider the switcher's rows go before.
    QAction* switcherAnchor() const { return switcherAnchor_; }

    // The widest text a row may show: the screen's width less the menu's own margins.
    static int maxRowTextWidth(const QMenu& menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToScreen(QAction* row);

    AppModel& model_;
    WindowOpener& windows_;
    orvane::Updates& updater_;
    Entries entries_;
    QMenu menu_;
    QSystemTrayIcon icon_;
    QAction* lastResult_ = nullptr;
    QAction* switcherAnchor_ = nullptr;
    QAction* whatsNew_ = nullptr;
    QAction* updates_ = nullptr;
    QAction* permissionsRow_ = nullptr;
    base::Subscription lastResultChanges_;
    base::Subscription permissionChanges_;
};

} // namespace lexora
