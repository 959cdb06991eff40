#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace platform {

// Starts programs that outlive this process, with an argument vector (never a shell string of
// ours). Throws std::system_error when the program cannot be started.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Returns the new process's id.
    virtual int launchDetached(const std::string& executable, const std::vector<std::string>& arguments) = 0;
};

// The process's launcher (posix_spawn), or what a test installed (nullptr restores).
ProcessLauncher& processLauncher();
void installProcessLauncher(ProcessLauncher* launcher);

// posix_spawn in a session of its own, with no file descriptor of ours beyond 0–2.
class SpawnLauncher final : public ProcessLauncher {
public:
    int launchDetached(const std::string& executable, const std::vector<std::string>& arguments) override;
};

} // namespace platform
