#include "kit/settings_ui/SettingsPage.h"

#include "kit/settings_ui/SettingsStyle.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace orvane {
namespace {

using namespace SettingsStyle;

// Widens its side margins so that the padded block is at most 760 wide and centred.
class CenteredBlock final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        if (auto* box = layout()) {
            int extra = std::max(0, (event->size().width() - kPageMaxWidth) / 2);
            box->setContentsMargins(
                kPagePaddingH + extra, kPagePaddingV, kPagePaddingH + extra, kPagePaddingV);
        }
        QWidget::resizeEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), pageBackground(palette()));
    }
};

} // namespace

SettingsPage::SettingsPage(QWidget* parent)
    : QScrollArea(parent)
    , content_(new CenteredBlock)
    , layout_(new QVBoxLayout(content_))
{
    setRole(this, "page");
    setRole(content_, "page");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout_->setContentsMargins(kPagePaddingH, kPagePaddingV, kPagePaddingH, kPagePaddingV);
    layout_->setSpacing(kPageSpacing);
    layout_->addStretch(1);
    setWidget(content_);
}

void SettingsPage::addWidget(QWidget* widget)
{
    // Before the closing stretch, which keeps the cards at the top.
    layout_->insertWidget(layout_->count() - 1, widget);
}

} // namespace orvane
