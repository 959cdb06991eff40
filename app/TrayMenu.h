#pragma once

#include "base/Observable.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>

namespace lexora {

class AppModel;
class WindowOpener;

// The tray item and its menu. The rows follow the last AI result and the permissions; they are
// rebuilt whenever the menu is about to show and whenever that state changes. Main thread.
class TrayMenu final : public QObject {
public:
    struct Entries {
        // The action panel's three entries.
        std::function<void()> showPanel;
        std::function<void()> showEmoji;
        std::function<void()> showLastResult;
        // Adds the layout switcher's rows; may add nothing.
        std::function<void(QMenu&)> addSwitcherItems;
        std::function<void()> quit;
    };

    TrayMenu(AppModel& model, WindowOpener& windows, Entries entries, QObject* parent = nullptr);

    QMenu& menu() { return menu_; }
    QSystemTrayIcon& icon() { return icon_; }
    // Shows the item in the tray (when the desktop has one).
    void show() { icon_.show(); }
    void rebuild();

private:
    AppModel& model_;
    WindowOpener& windows_;
    Entries entries_;
    QMenu menu_;
    QSystemTrayIcon icon_;
    base::Subscription lastResult_;
    base::Subscription permissions_;
};

} // namespace lexora
