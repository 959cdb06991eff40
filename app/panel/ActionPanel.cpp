#include "app/panel/ActionPanel.h"

#include "app/panel/PanelPositioning.h"
#include "app/panel/PanelStyle.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWindow>

namespace lexora {
namespace {

QRect cardInWindow(const QSize& size)
{
    int margin = int(PanelPositioning::kWindowMargin);
    return QRect(QPoint(0, 0), size).adjusted(margin, margin, -margin, -margin);
}

} // namespace

ActionPanel::ActionPanel()
    : FloatingPanel(PanelPositioning::windowFrame(PanelPositioning::cardAt({0, 0})), kLevel,
        /*focusable=*/true, /*clickable=*/true, /*shadow=*/false, /*transient=*/true, /*movable=*/false,
        /*resizable=*/false)
{
    setObjectName(QStringLiteral("actionPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    create();
    // Presses reach the window before any view: a press in the band must never reach one.
    windowHandle()->installEventFilter(this);
}

ActionPanel::~ActionPanel() = default;

void ActionPanel::setContent(QWidget* content)
{
    if (content_)
        delete content_;
    content_ = content;
    if (content)
        layout()->addWidget(content);
}

void ActionPanel::setCompositing(bool compositing)
{
    maskedToCard_ = !compositing;
    if (!maskedToCard_) {
        clearMask();
        return;
    }
    // The card's rounded shape: its corners would show black as much as the band would.
    QPainterPath card;
    card.addRoundedRect(QRectF(cardInWindow(size())), PanelStyle::kCardRadius, PanelStyle::kCardRadius);
    setMask(QRegion(card.toFillPolygon().toPolygon()));
}

bool ActionPanel::isKeyWindow() const
{
    // Hidden while it had the focus and shown again, the panel stays Qt's focus window without a
    // focus change, so Qt never makes it the active window again; its keys still come to it.
    return isVisible() && (isActiveWindow() || QGuiApplication::focusWindow() == windowHandle());
}

bool ActionPanel::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        onDeactivate();
    return FloatingPanel::event(event);
}

bool ActionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!QRectF(cardInWindow(size())).contains(mouse->position())) {
            onClickOutside();
            return true;
        }
    }
    return FloatingPanel::eventFilter(watched, event);
}

} // namespace lexora
