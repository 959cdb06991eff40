#pragma once

#include "app/settings/HotkeyFieldMaker.h"
#include "core/actions/AIAction.h"
#include "kit/settings_ui/IconRow.h"

#include <QPoint>
#include <functional>

class QMimeData;

namespace orvane {
class RowSwitch;
}

namespace lexora {

class ActionsStore;

// One action in the actions list: its symbol and title (dimmed while disabled), its hotkeys and
// a switch that stores the action at once. The row is dragged by its label, carrying the
// action's id as text, and hands text dropped on it to `drop`.
class ActionRow : public orvane::IconRow {
    Q_OBJECT
public:
    static constexpr const char* kDisabledHint
        = "Выключенное действие не показывается в панели и не срабатывает по клавише";

    ActionRow(const AIAction& action, ActionsStore& store, const HotkeyFieldMaker& hotkeyField,
        std::function<void()> edit, std::function<bool(const QString&)> drop, QWidget* parent = nullptr);

    const AIAction& action() const { return action_; }
    orvane::RowSwitch* enabledSwitch() const { return switch_; }
    // The drag's payload: the id in its 36-character upper-case form.
    QMimeData* dragData() const;
    // What a drop on the row does; whether it was taken.
    bool takeDrop(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void startDrag();

    AIAction action_;
    std::function<bool(const QString&)> drop_;
    orvane::RowSwitch* switch_;
    QPoint pressedAt_;
    bool pressed_ = false;
};

} // namespace lexora
