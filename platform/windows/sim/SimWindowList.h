/*
 * Answers window queries from two settable fields.
 */
#pragma once

#include "platform/windows/WindowList.h"

namespace platform::sim {

class SimWindowList final : public WindowList {
public:
    std::optional<int32_t> frontmostApplicationPID() override { return frontPID; }
    std::optional<std::vector<WindowDescription>> onScreenWindows() override { return windows; }

    std::optional<int32_t> frontPID;
    // Starts as a present but empty list; assign nullopt to have onScreenWindows return no list.
    std::optional<std::vector<WindowDescription>> windows = std::vector<WindowDescription>{};
};

} // namespace platform::sim
