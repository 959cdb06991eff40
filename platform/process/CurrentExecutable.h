#pragma once

#include <filesystem>

namespace platform {

// The file this process was started from, to start it again (relaunch, start at login).
std::filesystem::path currentExecutable();

// A program's path as the kernel's /proc/<pid>/exe link names it. When an update has renamed a
// new file over the running one, the link names the old file with " (deleted)" appended; the
// path to start again is the one without that mark.
std::filesystem::path executableFromProcLink(const std::filesystem::path& link);

} // namespace platform
