/*
 * Turns mouse events on marked widgets into calls that drag the panel. Each handle filters the
 * events of its widget and the widgets below it, remembers where the left button went down, calls
 * `changed` for movement past the threshold and `ended` on release. A press that stays short of
 * the threshold goes on as an ordinary click.
 */
#include "app/panel/PanelDragHandle.h"

#include "app/panel/PanelStyle.h"

#include <QChildEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <cmath>

namespace lexora {

PanelDragHandle* PanelDragHandle::install(QWidget* widget, PanelDragAction action)
{
    return new PanelDragHandle(widget, std::move(action));
}

void PanelDragHandle::installAll(QWidget* root, const PanelDragAction& action)
{
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (PanelStyle::isDragHandle(widget))
            install(widget, action);
}

PanelDragHandle::PanelDragHandle(QWidget* widget, PanelDragAction action)
    : QObject(widget)
    , action_(std::move(action))
{
    watch(widget);
}

void PanelDragHandle::watch(QObject* object)
{
    // A text field inside a handle keeps the mouse for selecting its text.
    if (qobject_cast<QLineEdit*>(object))
        return;
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watch(child);
}

bool PanelDragHandle::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        // Gestures of the handle's subviews drag too.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watch(child);
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressed_ = mouse->globalPosition();
            dragging_ = false;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressed_ || !(mouse->buttons() & Qt::LeftButton))
            break;
        QPointF moved = mouse->globalPosition() - *pressed_;
        // A straight-line distance: (2, 2) is about 2.8 and still a click, (3, 0) starts the drag.
        // Once started, coming back near the press does not stop it.
        if (!dragging_ && std::hypot(moved.x(), moved.y()) < kMinimumDistance)
            break;
        dragging_ = true;
        action_.changed();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !pressed_)
            break;
        // Noted before the state is cleared, so `ended` runs with the handle ready for a new
        // press. The release that ends a drag is swallowed, a click's release passes on.
        bool wasDragging = dragging_;
        pressed_.reset();
        dragging_ = false;
        if (wasDragging) {
            action_.ended();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lexora
