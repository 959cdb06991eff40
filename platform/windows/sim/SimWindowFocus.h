#pragma once

#include "platform/windows/WindowFocus.h"

#include <set>
#include <vector>

namespace platform::sim {

// A desktop of numbered windows. By default an activation request is granted at once; a test
// can make it late (grant it later itself) or refuse it.
class SimWindowFocus final : public WindowFocus {
public:
    std::optional<WindowID> activeWindow() override { return active; }
    bool activate(WindowID window) override
    {
        requests.push_back(window);
        if (gone.contains(window))
            return false;
        if (grantsActivation)
            active = window;
        return true;
    }

    std::optional<WindowID> active;
    bool grantsActivation = true;
    std::set<WindowID> gone;
    std::vector<WindowID> requests;
};

} // namespace platform::sim
