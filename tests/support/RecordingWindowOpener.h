#pragma once

#include "app/runtime/WindowOpener.h"

#include <optional>
#include <vector>

namespace test {

// Records what the code under test asked to open.
class RecordingWindowOpener final : public lexora::WindowOpener {
public:
    void showSettings(std::optional<lexora::SettingsSection> section) override
    {
        settings.push_back(section);
    }
    void showOnboarding(bool restart) override { onboarding.push_back(restart); }

    std::vector<std::optional<lexora::SettingsSection>> settings;
    std::vector<bool> onboarding;
};

} // namespace test
