#pragma once

#include "base/Observable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// The application of the active window.
struct FrontApplication {
    // The desktop entry's name, else the window class; may be empty.
    std::string name;
    // The desktop-file id without ".desktop", else the window class.
    std::optional<std::string> id;
    std::optional<int32_t> pid;

    bool operator==(const FrontApplication&) const = default;
};

// The active window as the window manager reports it, and whether another client holds the
// keyboard (a password prompt grabs it; the window system has no other sign of secure input).
class ActiveWindow {
public:
    virtual ~ActiveWindow() = default;

    virtual std::optional<FrontApplication> frontApplication() = 0;
    // The active window's WM_CLASS class, whatever desktop entry it was matched to; empty when
    // unknown.
    virtual std::string frontWindowClass() { return {}; }
    virtual bool keyboardGrabbed() = 0;
    // Told on the main thread whenever another window becomes active.
    [[nodiscard]] virtual base::Subscription onActivation(std::function<void()> fn) = 0;
    // Told on the main thread when `keyboardGrabbed` changes; a watcher that cannot see grabs
    // never tells.
    [[nodiscard]] virtual base::Subscription onKeyboardGrab(std::function<void()>) { return {}; }
};

// The process's watcher: the X11 one once the application installs it, or a test's; before
// that no front application.
ActiveWindow& activeWindow();
void installActiveWindow(ActiveWindow* window);

} // namespace platform
