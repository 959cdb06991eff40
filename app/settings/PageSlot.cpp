#include "app/settings/PageSlot.h"

#include <QVBoxLayout>

namespace lexora {

PageSlot::PageSlot(QWidget* parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void PageSlot::set(QWidget* content)
{
    if (content_) {
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    content_ = content;
    if (content_)
        layout_->addWidget(content_);
    // An empty slot takes no room between the page's cards. A slot not yet on its page is never
    // shown here: that would open it as a window of its own.
    if (!content_)
        hide();
    else if (isHidden() && parentWidget())
        show();
}

} // namespace lexora
