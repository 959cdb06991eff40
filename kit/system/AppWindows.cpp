#include "kit/system/AppWindows.h"

#include "kit/system/FloatingPanel.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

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
        window_->show();
        window_->raise();
        window_->activateWindow();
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
        if (QWidget* widget = target(window))
            widget->activateWindow();
    }

    bool isActive() const override { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

    bool forceActivate(ModeWindow* window) override
    {
        QWidget* widget = target(window);
        if (!widget || !widget->windowHandle())
            return false;
        widget->raise();
        widget->windowHandle()->requestActivate();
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
