#pragma once

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QWidget>

namespace test {

// The keyboard as a person uses it on a settings list shown in an active window.
struct ListKeyboard {
    QWidget& window;

    // Presses the key in the window and gives back the widget that has the focus then.
    QWidget* press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(window.windowHandle(), key, modifiers);
        return QApplication::focusWidget();
    }

    // The menu key: the window system turns it into a context menu event for the focused widget.
    static void pressMenuKey()
    {
        QWidget* focus = QApplication::focusWidget();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(2, 2), focus->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(focus, &menu);
    }

    // The row of type T that holds `widget`, or null.
    template <class T> static T* rowOf(QWidget* widget)
    {
        for (; widget; widget = widget->parentWidget())
            if (auto* row = dynamic_cast<T*>(widget))
                return row;
        return nullptr;
    }

    // Whether the widget lies wholly inside the visible part of the scroll area around it.
    static bool inView(QWidget* widget)
    {
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
                return area->viewport()->rect().contains(
                    QRect(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size()));
        return false;
    }

    static QString accessibleName(QWidget* widget)
    {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        return face ? face->text(QAccessible::Name) : QString();
    }
};

} // namespace test
