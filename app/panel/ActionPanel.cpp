#include "app/panel/ActionPanel.h"

#include "app/panel/PanelPositioning.h"
#include "app/panel/PanelStyle.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>
#include <xcb/xcb.h>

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
    // Qt's activation both misses and invents deactivations on X11: shown again while still Qt's
    // focus window, the panel never becomes its active window again, and taken for active before
    // the server gives it the keyboard, it is deactivated by a late focus-out of the opening
    // before. The server's focus events of the window itself tell instead.
    serverFocus_ = QGuiApplication::platformName() == QLatin1String("xcb");
    if (serverFocus_)
        qApp->installNativeEventFilter(this);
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
    if (setTranslucent(compositing))
        windowHandle()->installEventFilter(this);
    maskedToCard_ = !compositing;
    if (!maskedToCard_) {
        clearMask();
        return;
    }
    // The card's rounded shape: its corners would show black as much as the band would.
    setMask(PanelStyle::cardRegion(cardInWindow(size())));
}

bool ActionPanel::isKeyWindow() const
{
    // Hidden while it had the focus and shown again, the panel stays Qt's focus window without a
    // focus change, so Qt never makes it the active window again; its keys still come to it.
    return isVisible() && (isActiveWindow() || QGuiApplication::focusWindow() == windowHandle());
}

bool ActionPanel::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && isVisible() && !serverFocus_)
        onDeactivate();
    return FloatingPanel::event(event);
}

bool ActionPanel::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (type != QByteArrayLiteral("xcb_generic_event_t"))
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    auto self = xcb_window_t(winId());
    // The server orders these: the focus-out of a hiding comes before the next opening's map.
    switch (event->response_type & 0x7F) {
    case XCB_MAP_NOTIFY:
        if (static_cast<xcb_map_notify_event_t*>(message)->window == self)
            focusedSinceMapped_ = false;
        break;
    case XCB_UNMAP_NOTIFY:
        if (static_cast<xcb_unmap_notify_event_t*>(message)->window == self)
            focusedSinceMapped_ = false;
        break;
    case XCB_FOCUS_IN: {
        // A pointer-root focus passing under the pointer is not the keyboard coming here.
        auto* focus = static_cast<xcb_focus_in_event_t*>(message);
        if (focus->event == self && focus->mode != XCB_NOTIFY_MODE_GRAB
            && focus->detail != XCB_NOTIFY_DETAIL_POINTER)
            focusedSinceMapped_ = true;
        break;
    }
    case XCB_FOCUS_OUT: {
        // A keyboard grab (a menu, a hotkey) takes nothing away.
        auto* focus = static_cast<xcb_focus_out_event_t*>(message);
        bool left = focus->mode == XCB_NOTIFY_MODE_NORMAL || focus->mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
        if (focus->event == self && left && focus->detail != XCB_NOTIFY_DETAIL_POINTER
            && focus->detail != XCB_NOTIFY_DETAIL_INFERIOR && focusedSinceMapped_) {
            focusedSinceMapped_ = false;
            if (isVisible())
                onDeactivate();
        }
        break;
    }
    }
    return false;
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
