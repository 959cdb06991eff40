#pragma once

#include "platform/windows/ApplicationList.h"

struct _XDisplay;
typedef struct _XDisplay Display;

namespace platform {

// The applications of the normal windows in an EWMH window manager's _NET_CLIENT_LIST, each
// known by _GTK_APPLICATION_ID, else _KDE_NET_WM_DESKTOP_FILE, else WM_CLASS matched against the
// desktop entries' StartupWMClass, and named by its desktop entry.
class EwmhApplicationList final : public ApplicationList {
public:
    // `display` may be nullptr (no X server): then the list is empty.
    explicit EwmhApplicationList(Display* display);

    std::vector<RunningApplication> runningApplications() override;

private:
    Display* display_;
};

} // namespace platform
