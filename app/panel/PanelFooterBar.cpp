/*
 * Lays the panel's bottom strip out as a divider above a fixed-height row, which holds a
 * stretching left area, a right group, a separator and the settings button. The constructor leaves
 * the left and right layouts empty; the screens fill them through the accessors and empty them
 * with the static `clear` before a rebuild. A click on the gear only calls the function given to
 * the constructor.
 */
#include "app/panel/PanelFooterBar.h"

#include "app/panel/FooterButton.h"
#include "app/panel/PanelStyle.h"
#include "kit/system/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace lexora {

PanelFooterBar::PanelFooterBar(std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent)
{
    setObjectName("panelFooter");
    // The row below takes `kHeight`, so the total of 34 + 1 = 35 leaves one pixel for the divider.
    setFixedHeight(kHeight + 1);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(PanelStyle::divider(this));

    auto* bar = new QWidget(this);
    bar->setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(10);

    leadingArea_ = new QWidget(bar);
    leadingArea_->setObjectName("footerLeading");
    PanelStyle::makeDragHandle(leadingArea_);
    auto* leadingRow = new QHBoxLayout(leadingArea_);
    leadingRow->setContentsMargins(0, 0, 0, 0);
    leadingRow->setSpacing(6);
    leading_ = new QHBoxLayout();
    leading_->setSpacing(6);
    // The screens' layout is nested beside the stretch, so clearing `leading()` keeps the stretch
    // that pushes its widgets to the left.
    leadingRow->addLayout(leading_);
    leadingRow->addStretch(1);
    // The stretch factor gives this area the spare width, so the blank part of the bar drags the
    // panel too.
    row->addWidget(leadingArea_, 1);

    trailing_ = new QHBoxLayout();
    trailing_->setSpacing(6);
    row->addLayout(trailing_);
    row->addWidget(new FooterSeparator(bar));

    settings_ = new QToolButton(bar);
    settings_->setObjectName("panelSettings");
    settings_->setAutoRaise(true);
    settings_->setFixedSize(22, 22);
    settings_->setToolTip("Настройки Lexora (Ctrl+,)");
    settings_->setIcon(QIcon(orvane::SymbolRegistry::pixmap(
        "gearshape", 13, PanelStyle::tone(palette(), PanelStyle::Tone::secondary), devicePixelRatioF())));
    settings_->setIconSize(QSize(13, 13));
    settings_->setStyleSheet("QToolButton { border: none; background: transparent; }");
    settings_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(settings_, &QToolButton::clicked, this, [openSettings = std::move(openSettings)] {
        // Calling an empty std::function would throw, so a bar built without a handler ignores the
        // click.
        if (openSettings)
            openSettings();
    });
    row->addWidget(settings_);
    stack->addWidget(bar);
}

// Empties the layout but keeps the layout object itself, which must not be null. Widgets are
// deleted at once, not deferred, so a widget inside must not trigger this from its own signal
// handler.
void PanelFooterBar::clear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        else if (QLayout* child = item->layout())
            clear(child);
        // For a nested layout the item is that layout, emptied just above; for a widget it is only
        // the wrapper, which does not own the widget.
        delete item;
    }
}

void PanelFooterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), PanelStyle::fill(palette(), 0.03));
}

} // namespace lexora
