#pragma once

#include "base/MainLoop.h"
#include "base/Observable.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QObject;

namespace lexora {

class SwitcherModule;

// The switcher's group in the tray menu: the automatic-correction switch, its pause (or resume),
// the secure-input line and the last correction. Rebuilt on every change of the module while the
// menu is closed, and whenever it is about to show. Main thread.
class SwitcherMenuItems {
public:
    struct Item {
        enum class Kind { separator, text, check, button, submenu };
        Kind kind = Kind::text;
        std::string title;
        bool checked = false;
        std::function<void()> action;
        std::vector<Item> submenu;
    };

    explicit SwitcherMenuItems(SwitcherModule& module);
    ~SwitcherMenuItems();
    SwitcherMenuItems(const SwitcherMenuItems&) = delete;
    SwitcherMenuItems& operator=(const SwitcherMenuItems&) = delete;

    // The group as it stands at `now` (a wall-clock time); empty while the switcher is off.
    std::vector<Item> items(std::chrono::system_clock::time_point now) const;

    // Keeps the group in `menu`, before `before` (at the end when null), until destroyed.
    void install(QMenu* menu, QAction* before = nullptr);
    void rebuild();

private:
    SwitcherModule& module_;
    QMenu* menu_ = nullptr;
    QAction* before_ = nullptr;
    // What the group put in the menu: its actions, and its submenu.
    std::vector<QObject*> actions_;
    base::Subscription changes_;
};

} // namespace lexora
