#pragma once

#include "platform/windows/WindowFocus.h"

struct _XDisplay;
typedef struct _XDisplay Display;

namespace platform {

// The active window of an X11 desktop: with a window manager its _NET_ACTIVE_WINDOW, asked for
// with an EWMH activation message; without one the input focus, set directly.
class X11WindowFocus final : public WindowFocus {
public:
    // `display` may be nullptr (no X server): nothing is ever active.
    explicit X11WindowFocus(Display* display);

    std::optional<WindowID> activeWindow() override;
    bool activate(WindowID window) override;

private:
    bool hasWindowManager();
    // Whether `child`, read from the root's _NET_SUPPORTING_WM_CHECK, names a live manager.
    bool managerConfirms(std::optional<unsigned long> child);

    Display* display_;
};

// Whether a compositing manager runs on the display's default screen (it owns _NET_WM_CM_S<n>);
// without one a translucent window paints its transparent parts black. False without a display.
bool x11CompositorRunning(Display* display);

} // namespace platform
