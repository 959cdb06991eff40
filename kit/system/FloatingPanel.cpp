#include "kit/system/FloatingPanel.h"

#include "platform/qt/Screens.h"
#include "platform/windows/X11WindowFocus.h"
#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace orvane {
namespace {

constexpr int kResizeMargin = 6;

Qt::Edges edgesAt(const QPoint& point, const QSize& size)
{
    Qt::Edges edges;
    if (point.x() < kResizeMargin)
        edges |= Qt::LeftEdge;
    if (point.x() >= size.width() - kResizeMargin)
        edges |= Qt::RightEdge;
    if (point.y() < kResizeMargin)
        edges |= Qt::TopEdge;
    if (point.y() >= size.height() - kResizeMargin)
        edges |= Qt::BottomEdge;
    return edges;
}

} // namespace

FloatingPanel::FloatingPanel(const base::Rect& frame, int level, bool focusable, bool clickable, bool shadow,
    bool transient, bool movable, bool resizable)
    : QWidget(nullptr)
    , style_(floatingPanelStyle({frame, level, focusable, clickable, shadow, transient, movable, resizable}))
{
    setWindowFlags(qtWindowFlags(style_));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground, !style_.opaque);
    setAttribute(Qt::WA_X11DoNotAcceptFocus, !style_.canBecomeKey);
    setAttribute(Qt::WA_TransparentForMouseEvents, style_.ignoresMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose, style_.releasedWhenClosed);
    setAttribute(Qt::WA_QuitOnClose, false);
    if (!style_.canBecomeKey)
        setFocusPolicy(Qt::NoFocus);
    setFrame(frame);
    prepareNativeWindow();
}

FloatingPanel::~FloatingPanel() = default;

Qt::WindowFlags FloatingPanel::qtWindowFlags(const FloatingPanelStyle& style)
{
    // A tool window stays out of the task bar and the window cycle.
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
    if (style.floating)
        flags |= Qt::WindowStaysOnTopHint;
    if (!style.hasShadow)
        flags |= Qt::NoDropShadowWindowHint;
    if (!style.canBecomeKey)
        flags |= Qt::WindowDoesNotAcceptFocus;
    if (style.ignoresMouseEvents)
        flags |= Qt::WindowTransparentForInput;
    // A pure overlay (the toast, the snap guides) is left to no window manager: it then stays
    // above full-screen windows, on every desktop, and can never take the focus.
    if (!style.canBecomeKey && style.ignoresMouseEvents)
        flags |= Qt::X11BypassWindowManagerHint;
    return flags;
}

base::Rect FloatingPanel::frame() const { return platform::fromQtRect(geometry()); }

void FloatingPanel::setFrame(const base::Rect& frame)
{
    QRect rect = platform::toQtRect(frame);
    // Made on the screen it is shown on, the window needs no new scale once shown.
    QScreen* target = QGuiApplication::screenAt(rect.center());
    if (target && target != screen())
        setScreen(target);
    size_ = rect.size();
    sizeScale_ = devicePixelRatioF();
    setGeometry(rect);
}

void FloatingPanel::setFrameOrigin(const base::Point& origin)
{
    base::Rect current = frame();
    setFrame({origin.x, origin.y, current.width, current.height});
}

void FloatingPanel::orderFrontRegardless()
{
    show();
    raise();
}

void FloatingPanel::makeKeyAndOrderFront()
{
    orderFrontRegardless();
    if (style_.canBecomeKey)
        activateWindow();
}

void FloatingPanel::orderOut() { hide(); }

bool FloatingPanel::setTranslucent(bool translucent)
{
    if (testAttribute(Qt::WA_TranslucentBackground) == translucent || isVisible())
        return false;
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    // Made translucent, the window stopped painting a background of its own; opaque, it paints
    // one again under what its views leave out.
    setAttribute(Qt::WA_NoSystemBackground, translucent);
    if (!testAttribute(Qt::WA_WState_Created))
        return false;
    destroy();
    create();
    prepareNativeWindow();
    return true;
}

void FloatingPanel::setIgnoresMouseEvents(bool ignores)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowTransparentForInput, ignores);
    // Told to the native window in place: set on the widget, the flags make that window anew, and
    // X11 then never maps it.
    overrideWindowFlags(flags);
    if (QWindow* window = windowHandle())
        window->setFlags(flags);
}

bool FloatingPanel::compositing()
{
    // Offscreen and Wayland draw translucent windows right.
    Display* display
        = QGuiApplication::platformName() == QLatin1String("xcb") ? platform::sharedX11Display() : nullptr;
    return !display || platform::x11CompositorRunning(display);
}

void FloatingPanel::setRoundedMask(const QRect& rect, double radius)
{
    if (rect.isEmpty()) {
        clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect), radius, radius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

bool FloatingPanel::event(QEvent* event)
{
    // Qt hands the window system a mask in its pixels once, at the scale of the screen the window
    // was on then, and leaves it as it is when the window moves to a screen of another scale.
    if (event->type() == QEvent::ScreenChangeInternal && windowHandle() && !mask().isEmpty())
        windowHandle()->setMask(mask());
    keepSizeAcrossScreens(event);
    return QWidget::event(event);
}

void FloatingPanel::keepSizeAcrossScreens(QEvent* event)
{
    if (event->type() == QEvent::Resize && devicePixelRatioF() == sizeScale_)
        size_ = static_cast<QResizeEvent*>(event)->size();
    // While a window manager takes the window in, Qt's X11 backend can see it on a screen of
    // another scale for a moment: the window then keeps that scale's size in its own pixels, and
    // is drawn at a fraction of its size when it comes back. Back at the scale it was given its
    // size at, it gets that size again.
    if (event->type() == QEvent::ScreenChangeInternal && isVisible())
        QTimer::singleShot(0, this, [this] {
            if (size_.isValid() && devicePixelRatioF() == sizeScale_ && size() != size_)
                resize(size_);
        });
}

void FloatingPanel::prepareNativeWindow()
{
    // Every desktop, like every Space elsewhere; told before the window is first mapped.
    if ((style_.collectionBehavior & FloatingPanelStyle::kCanJoinAllSpaces)
        && QGuiApplication::platformName() == QLatin1String("xcb")) {
        create();
        platform::x11ShowOnAllDesktops(platform::sharedX11Display(), winId());
    }
}

void FloatingPanel::mousePressEvent(QMouseEvent* event)
{
    QWindow* handle = windowHandle();
    if (event->button() == Qt::LeftButton && handle) {
        Qt::Edges edges = style_.styleMask & FloatingPanelStyle::kResizable
            ? edgesAt(event->position().toPoint(), size())
            : Qt::Edges();
        if (edges && handle->startSystemResize(edges)) {
            event->accept();
            return;
        }
        // A press that reaches the panel itself landed on its background.
        if (style_.movableByWindowBackground && handle->startSystemMove()) {
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

} // namespace orvane
