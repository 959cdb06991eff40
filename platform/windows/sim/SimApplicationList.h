/*
 * Returns a settable list of running applications, copied out on each call; it starts empty.
 */
#pragma once

#include "platform/windows/ApplicationList.h"

namespace platform::sim {

class SimApplicationList final : public ApplicationList {
public:
    std::vector<RunningApplication> runningApplications() override { return applications; }

    std::vector<RunningApplication> applications;
};

} // namespace platform::sim
