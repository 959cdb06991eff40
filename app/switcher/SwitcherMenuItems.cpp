/*
 * Turns the switcher module's state into rows of a menu and keeps them current. items() only
 * describes the rows, while rebuild() takes the old ones out and makes actions from a fresh
 * description. install() has to come first: it supplies the menu and ties rebuild() to changes in
 * the module and to the menu's opening. A click calls the module, and the resulting change leads
 * back to rebuild().
 */
#include "app/switcher/SwitcherMenuItems.h"

#include "app/switcher/SwitcherModule.h"
#include "kit/system/MenuText.h"

#include <QMenu>

namespace lexora {
namespace {

using Item = SwitcherMenuItems::Item;

Item item(Item::Kind kind, std::string title = {}, bool checked = false, std::function<void()> action = {})
{
    Item made;
    made.kind = kind;
    made.title = std::move(title);
    made.checked = checked;
    made.action = std::move(action);
    return made;
}

} // namespace

SwitcherMenuItems::SwitcherMenuItems(SwitcherModule& module)
    : module_(module)
{
}

SwitcherMenuItems::~SwitcherMenuItems()
{
    // Deleting an action also takes it out of its menu, and deleting a submenu takes its menu
    // action with it.
    for (QObject* owner : actions_)
        delete owner;
}

std::vector<SwitcherMenuItems::Item> SwitcherMenuItems::items(std::chrono::system_clock::time_point now) const
{
    using Kind = Item::Kind;
    std::vector<Item> group;
    // Returns before the separator is added, so a switched-off switcher leaves no stray line in
    // the menu.
    if (!module_.isEnabled())
        return group;
    group.push_back(item(Kind::separator));
    // No owner means no row; an owner with an empty name gives the row without brackets.
    if (const auto& owner = module_.secureInputOwner()) {
        std::string title = "🔒 Защищённый ввод";
        if (!owner->empty())
            title += " (" + *owner + ")";
        group.push_back(item(Kind::text, title + " — раскладка не исправляется"));
    }
    // The actions capture the module and not this object, so a returned item depends only on the
    // module staying alive.
    SwitcherModule* module = &module_;
    bool autoEnabled = module_.settings().autoEnabled;
    group.push_back(item(Kind::check, "Автоисправление раскладки", autoEnabled, [module] {
        // Settings are read at the click, not when the row was made, so the switch flips the value
        // in force.
        SwitcherSettings changed = module->settings();
        changed.autoEnabled = !changed.autoEnabled;
        module->setSettings(changed);
    }));
    if (autoEnabled) {
        const auto& until = module_.pausedUntil();
        // A pause ending exactly at `now` is already over, the same rule as in isPaused().
        if (until && *until > now) {
            group.push_back(item(Kind::button, "\u25B6\uFE0E Продолжить автоисправление", false,
                [module] { module->resume(); }));
        } else {
            Item pause = item(Kind::submenu, "Пауза автоисправления");
            pause.submenu = {
                item(Kind::button, "15 минут", false, [module] { module->pause(15); }),
                item(Kind::button, "1 час", false, [module] { module->pause(60); }),
                item(Kind::button, "До перезапуска Lexora", false, [module] { module->pause(std::nullopt); }),
            };
            group.push_back(std::move(pause));
        }
    }
    if (const auto& last = module_.lastCorrection())
        group.push_back(item(Kind::text, "Последнее: " + *last));
    return group;
}

void SwitcherMenuItems::install(QMenu* menu, QAction* before)
{
    menu_ = menu;
    before_ = before;
    changes_ = module_.subscribe([this] { rebuild(); });
    // Qt sends this signal before the menu becomes visible, so the visibility check in rebuild()
    // lets it through.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this] { rebuild(); });
    rebuild();
}

void SwitcherMenuItems::rebuild()
{
    // An open menu keeps its rows: one appearing would push the others from under the pointer.
    // The group is rebuilt as the menu opens next.
    if (!menu_ || menu_->isVisible())
        return;
    // Removed now but deleted later: the rebuild may run inside one of their own triggers.
    for (QObject* owner : std::exchange(actions_, {})) {
        // A submenu sits in the menu through its own menu action, but the submenu is the object to
        // delete.
        if (auto* submenu = qobject_cast<QMenu*>(owner))
            menu_->removeAction(submenu->menuAction());
        else
            menu_->removeAction(static_cast<QAction*>(owner));
        owner->deleteLater();
    }
    // The owner's name and the correction are the user's words: shown unchanged.
    auto title = [](const std::string& text) { return orvane::MenuText::escaped(QString::fromStdString(text)); };
    // Returns the object that must be deleted later: the submenu where there is one, otherwise the
    // action.
    auto add = [&title](QMenu* into, QAction* before, const Item& entry) -> QObject* {
        QObject* owner = nullptr;
        QAction* action = nullptr;
        switch (entry.kind) {
        case Item::Kind::separator:
            action = new QAction(into);
            action->setSeparator(true);
            break;
        case Item::Kind::text:
            action = new QAction(title(entry.title), into);
            action->setEnabled(false);
            break;
        case Item::Kind::check:
        case Item::Kind::button:
            action = new QAction(title(entry.title), into);
            action->setCheckable(entry.kind == Item::Kind::check);
            action->setChecked(entry.checked);
            // The callback is copied, because the description it comes from is gone once rebuild()
            // returns.
            QObject::connect(action, &QAction::triggered, into, [run = entry.action] { run(); });
            break;
        case Item::Kind::submenu: {
            auto* submenu = new QMenu(title(entry.title), into);
            for (const Item& sub : entry.submenu) {
                QAction* subAction = submenu->addAction(title(sub.title));
                QObject::connect(subAction, &QAction::triggered, submenu, [run = sub.action] { run(); });
            }
            action = submenu->menuAction();
            owner = submenu;
            break;
        }
        }
        into->insertAction(before, action);
        return owner ? owner : action;
    };
    // Each row goes in front of the same action, or at the end when that is null, so the rows keep
    // the order of items().
    for (const Item& entry : items(base::mainLoop().wallNow()))
        actions_.push_back(add(menu_, before_, entry));
}

} // namespace lexora
