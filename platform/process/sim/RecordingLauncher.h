/*
 * Keeps each launch in a list and starts no process.
 */
#pragma once

#include "platform/process/ProcessLauncher.h"

#include <optional>

namespace platform::sim {

// Records every launch; fails with `failure` when set.
class RecordingLauncher final : public ProcessLauncher {
public:
    struct Launch {
        std::string executable;
        std::vector<std::string> arguments;
    };

    int launchDetached(const std::string& executable, const std::vector<std::string>& arguments) override
    {
        // Thrown before anything is recorded, so a failed launch leaves `launches` as it was.
        if (failure)
            throw std::system_error(*failure, std::generic_category(), "launch");
        launches.push_back({executable, arguments});
        // A fixed id that belongs to no process started here.
        return 4242;
    }

    std::vector<Launch> launches;
    std::optional<int> failure;
};

} // namespace platform::sim
