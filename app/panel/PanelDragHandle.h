#pragma once

#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

class QWidget;

namespace lexora {

// How the panel's views reach the controller's dragging; the default does nothing, so a handle
// outside the panel is inert.
struct PanelDragAction {
    std::function<void()> changed = [] {};
    std::function<void()> ended = [] {};
};

// Makes a widget (and its children, text fields aside) a handle that drags the panel once the
// pointer moved 3 points with the left button down. The controller reads the global mouse
// position itself, which stays right while the window moves under the pointer. The handle changes
// no cursor.
class PanelDragHandle final : public QObject {
public:
    static constexpr double kMinimumDistance = 3;

    // Owned by `widget`.
    static PanelDragHandle* install(QWidget* widget, PanelDragAction action);
    // A handle on every widget under `root` that the views marked as one.
    static void installAll(QWidget* root, const PanelDragAction& action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PanelDragHandle(QWidget* widget, PanelDragAction action);
    void watch(QObject* object);

    PanelDragAction action_;
    std::optional<QPointF> pressed_;
    bool dragging_ = false;
};

} // namespace lexora
