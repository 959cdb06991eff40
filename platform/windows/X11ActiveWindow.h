#pragma once

#include "platform/windows/ActiveWindow.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace platform {

// The active window of an EWMH window manager, watched on a connection and a thread of its
// own: PropertyNotify on the root's _NET_ACTIVE_WINDOW for activations, and FocusOut/FocusIn
// with NotifyGrab/NotifyUngrab on the active window for another client's keyboard grab.
// Activations are told on the main thread.
class X11ActiveWindow final : public ActiveWindow {
public:
    // `displayName` as XOpenDisplay takes it (empty: $DISPLAY). Without a server nothing is active.
    explicit X11ActiveWindow(const std::string& displayName = {});
    ~X11ActiveWindow() override;

    std::optional<FrontApplication> frontApplication() override;
    std::string frontWindowClass() override;
    // Grabs of this process's own menus never count.
    bool keyboardGrabbed() override;
    base::Subscription onActivation(std::function<void()> fn) override;
    base::Subscription onKeyboardGrab(std::function<void()> fn) override;

    // The name of a desktop entry, by its id or the window class in its StartupWMClass.
    static std::optional<std::pair<std::string, std::string>> desktopEntry(
        const std::string& id, const std::string& windowClass);
    // A window's application from its application id and window class: the desktop entry's id
    // and name, else the id or class as they are. Without both, no id and an empty name.
    static FrontApplication identify(const std::string& applicationId, const std::string& windowClass);

private:
    struct Active {
        unsigned long window = 0;
        std::optional<int32_t> pid;
        std::string applicationId; // _GTK_APPLICATION_ID or _KDE_NET_WM_DESKTOP_FILE
        std::string windowClass;
    };

    void run();
    // Reads the active window; whether it is another one than before.
    bool readActive();
    void setGrabbed(bool grabbed);
    // Whether a menu of this process is on screen: its grab is ours.
    bool ownMenuShown();

    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::thread thread_;
    int stopFd_ = -1;

    std::mutex mutex_;
    std::optional<Active> active_;
    // The last application identified, by its application id and window class.
    std::optional<std::pair<std::pair<std::string, std::string>, FrontApplication>> identified_;
    std::atomic<bool> grabbed_{false};
    // Shared with posted calls, which may run after this object is gone.
    std::shared_ptr<base::Signal<>> activated_ = std::make_shared<base::Signal<>>();
    // The active window as last read, and as last told of on the main thread.
    struct Told {
        std::atomic<unsigned long> latest{0};
        unsigned long told = 0;
    };
    std::shared_ptr<Told> told_ = std::make_shared<Told>();
    std::shared_ptr<base::Signal<>> grabChanged_ = std::make_shared<base::Signal<>>();
};

} // namespace platform
