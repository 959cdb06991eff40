#pragma once

#include "platform/windows/WindowList.h"

struct _XDisplay;
typedef struct _XDisplay Display;

namespace platform {

// The window list of an EWMH window manager: _NET_ACTIVE_WINDOW, _NET_CLIENT_LIST_STACKING,
// _NET_WM_PID, _NET_WM_WINDOW_TYPE, _NET_WM_STATE, _NET_WM_WINDOW_OPACITY and the geometry.
// Bounds are in root-window coordinates (top-left of the virtual desktop, y down).
class EwmhWindowList final : public WindowList {
public:
    // `display` may be nullptr (no X server): then there is no front application and no list.
    explicit EwmhWindowList(Display* display);

    std::optional<int32_t> frontmostApplicationPID() override;
    std::optional<std::vector<WindowDescription>> onScreenWindows() override;

    // Layers by window type, ordered like the layers of other window systems.
    static constexpr int64_t kNormalLayer = 0;
    static constexpr int64_t kFloatingLayer = 3;
    static constexpr int64_t kDockLayer = 20;
    static constexpr int64_t kOverlayLayer = 25;

private:
    Display* display_;
};

} // namespace platform
