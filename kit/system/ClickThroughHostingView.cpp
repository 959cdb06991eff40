#include "kit/system/ClickThroughHostingView.h"

#include <QEvent>
#include <QVBoxLayout>

namespace orvane {

ClickThroughHostingView::ClickThroughHostingView(QWidget* rootView, QWidget* parent)
    : QWidget(parent)
    , rootView_(rootView)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(rootView_);
}

bool ClickThroughHostingView::event(QEvent* event)
{
    bool handled = QWidget::event(event);
    // The layout has taken the new size hints in; now the owner may read sizeHint().
    if (event->type() == QEvent::LayoutRequest && onSizeChange)
        onSizeChange();
    return handled;
}

} // namespace orvane
