#pragma once

#include <QList>
#include <QWidget>

namespace test {

// The widgets below `root` that really are a T, in creation order. Kit widgets without their own
// meta-object make findChildren<T> return every QWidget, so the type is checked here.
template <class T>
QList<T*> widgetsOf(const QObject* root, Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    QList<T*> out;
    for (QWidget* widget : root->findChildren<QWidget*>(QString(), options))
        if (auto* typed = dynamic_cast<T*>(widget))
            out << typed;
    return out;
}

} // namespace test
