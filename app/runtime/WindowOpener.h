#pragma once

#include "app/settings/SettingsSection.h"

#include <optional>

namespace lexora {

// Opens the application's own windows; the window manager implements it, tests record the calls.
class WindowOpener {
public:
    virtual ~WindowOpener() = default;

    // Opens or raises the settings window, at `section` when one is given.
    virtual void showSettings(std::optional<SettingsSection> section) = 0;
    // Opens or raises the onboarding window; `restart` starts it again at its first step.
    virtual void showOnboarding(bool restart) = 0;
};

} // namespace lexora
