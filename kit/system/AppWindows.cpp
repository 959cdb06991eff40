#include "kit/system/AppWindows.h"

#include "base/Geometry.h"
#include "kit/system/FloatingPanel.h"
#include "kit/system/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace orvane {
namespace {

// Reports the close of one window: hidden by a call (not by minimising) or destroyed.
class CloseWatcher final : public QObject {
public:
    CloseWatcher(QWidget* window, std::function<void()> closed)
        : window_(window)
        , closed_(std::move(closed))
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this] { fire(); });
    }

    void disarm()
    {
        closed_ = nullptr;
        if (window_)
            window_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Hide && !event->spontaneous())
            fire();
        return false;
    }

private:
    void fire()
    {
        if (auto closed = closed_)
            closed();
    }

    QPointer<QWidget> window_;
    std::function<void()> closed_;
};

// Moves a window, and shrinks it if it must, so that all of it, title bar included, lies on one
// screen: a frame saved at another scale, or a window larger than a scaled screen, would open
// partly off it. A resizable window's minimum gives way to the screen; a fixed one keeps its size.
void fitOnScreen(QWidget* window)
{
    std::vector<base::Rect> areas;
    for (QScreen* screen : QGuiApplication::screens()) {
        QRect area = screen->availableGeometry();
        areas.push_back({double(area.x()), double(area.y()), double(area.width()), double(area.height())});
    }
    QMargins margins = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    // Until the window manager has framed the window its frame is unknown: room is left for a
    // title bar.
    if (margins.isNull())
        margins.setTop(window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    bool resizable = window->minimumSize() != window->maximumSize();
    QRect content = window->geometry();
    base::Rect fit = WindowPlacement::fitted(
        {double(content.x()), double(content.y()), double(content.width()), double(content.height())},
        {double(margins.left()), double(margins.top()), double(margins.right()), double(margins.bottom())},
        resizable, areas);
    QRect target(int(fit.x), int(fit.y), int(fit.width), int(fit.height));
    if (target == content)
        return;
    window->setMinimumSize(window->minimumSize().boundedTo(target.size()));
    window->setGeometry(target);
}

// Fits a window again once the window manager has framed it, if the frame it was given is larger
// than the room left for it.
class FrameWatcher final : public QObject {
public:
    explicit FrameWatcher(QWidget* window)
        : QObject(window)
        , window_(window)
    {
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && window_ && window_->windowHandle()->isExposed()) {
            fitOnScreen(window_);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
};

// The modal dialog over `window` (an editor, its question), or null. The dialog holds the
// keyboard: activating the blocked window instead would leave the keys to nothing, and raising
// it alone may cover the dialog. An activation still under way when a dialog opens over its
// window is one such.
QWidget* modalOver(const QWidget* window)
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == window || !modal->isVisible())
        return nullptr;
    if (modal->windowModality() == Qt::ApplicationModal)
        return modal;
    for (const QWidget* owner = modal->parentWidget(); owner; owner = owner->parentWidget())
        if (owner->window() == window)
            return modal;
    return nullptr;
}

// Raises `window` and gives it the keyboard, or the dialog that blocks it.
void raiseAndActivate(QWidget* window)
{
    window->raise();
    QWidget* holder = window;
    if (QWidget* modal = modalOver(window)) {
        modal->raise();
        holder = modal;
    }
    holder->activateWindow();
}

class QtModeWindow final : public ModeWindow {
public:
    explicit QtModeWindow(QWidget* window)
        : identity_(window)
        , window_(window)
    {
    }

    const void* identity() const override { return identity_; }
    bool exists() const override { return !window_.isNull(); }

    void makeKeyAndOrderFront() override
    {
        if (!window_)
            return;
        if (!window_->isVisible()) {
            window_->winId();
            fitOnScreen(window_);
            new FrameWatcher(window_);
        }
        window_->show();
        raiseAndActivate(window_);
    }

    base::Subscription observeClose(std::function<void()> closed) override
    {
        if (!window_)
            return {};
        QPointer<CloseWatcher> watcher = new CloseWatcher(window_, std::move(closed));
        return base::Subscription([watcher] {
            if (watcher) {
                // The watcher may be the one reporting right now.
                watcher->disarm();
                watcher->deleteLater();
            }
        });
    }

    QWidget* widget() const { return window_; }

private:
    const void* identity_;
    QPointer<QWidget> window_;
};

bool isOrdinaryWindow(const QWidget* widget)
{
    if (dynamic_cast<const FloatingPanel*>(widget))
        return false;
    // A window the window manager never sees is no ordinary window: the tray icon that Qt embeds
    // on X11 desktops without a status-notifier host is one, and hiding it would leave the
    // program out of reach.
    if (widget->windowFlags() & Qt::X11BypassWindowManagerHint)
        return false;
    Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

class QtApplicationControl final : public ApplicationControl {
public:
    ActivationPolicy activationPolicy() const override { return policy.get(); }
    void setActivationPolicy(ActivationPolicy value) override { policy.set(value); }

    void activate(ModeWindow* window) override
    {
        // An X11 application is active when one of its windows is; activating means asking the
        // window manager for the window's activation.
        if (QWidget* widget = target(window)) {
            QWidget* modal = modalOver(widget);
            (modal ? modal : widget)->activateWindow();
        }
    }

    bool isActive() const override { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

    bool forceActivate(ModeWindow* window) override
    {
        QWidget* widget = target(window);
        if (!widget || !widget->windowHandle())
            return false;
        raiseAndActivate(widget);
        return true;
    }

    void hide() override
    {
        // A modal alert (the consent question) is waiting for its answer: hiding it would end it.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && isOrdinaryWindow(widget) && !widget->isModal())
                widget->hide();
    }

    base::Observable<ActivationPolicy> policy{ActivationPolicy::accessory};

private:
    static QWidget* target(ModeWindow* window)
    {
        auto* qtWindow = dynamic_cast<QtModeWindow*>(window);
        return qtWindow ? qtWindow->widget() : nullptr;
    }
};

QtApplicationControl& control()
{
    static QtApplicationControl instance;
    return instance;
}

} // namespace

namespace AppWindows {

void shutDownModel();

AppWindowsModel& model()
{
    static AppWindowsModel instance(control());
    static bool cleanupAdded = [] {
        if (QCoreApplication::instance()) {
            qAddPostRoutine(shutDownModel);
            // The program lives on in the tray after its last ordinary window closes.
            QGuiApplication::setQuitOnLastWindowClosed(false);
        }
        return true;
    }();
    (void)cleanupAdded;
    return instance;
}

void shutDownModel() { model().shutDown(); }

void show(QWidget* window)
{
    if (window)
        model().show(std::make_shared<QtModeWindow>(window));
}

void track(QWidget* window)
{
    if (window)
        model().track(std::make_shared<QtModeWindow>(window));
}

void untrack(QWidget* window)
{
    if (window)
        model().untrack(QtModeWindow(window));
}

void activate(QWidget* window, std::function<void()> done)
{
    model().activate(window ? std::make_shared<QtModeWindow>(window) : nullptr, std::move(done));
}

void hold() { model().hold(); }
void release() { model().release(); }
void returnToMenuBarIfIdle() { model().returnToMenuBarIfIdle(); }
bool hasOpenWindows() { return model().hasOpenWindows(); }
bool isIdle() { return model().isIdle(); }
bool hidesAppWhenLastCloses() { return model().hidesAppWhenLastCloses; }
void setHidesAppWhenLastCloses(bool hides) { model().hidesAppWhenLastCloses = hides; }

const base::Observable<ActivationPolicy>& activationPolicy() { return control().policy; }

} // namespace AppWindows
} // namespace orvane
