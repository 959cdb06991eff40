/*
 * Takes items from the front until the layout is empty, deleting each item at once but its widget
 * later.
 */
#include "app/settings/DropWidgets.h"

#include <QLayout>
#include <QWidget>

namespace lexora {

void dropWidgetsLater(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace lexora
