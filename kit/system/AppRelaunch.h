#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class ProcessLauncher;
}

namespace orvane {

// Restarting the program: a waiting shell command starts it again once this process has ended.
namespace AppRelaunch {

// Waits for process $1 to end, then starts program $0. The paths and ids travel as positional
// arguments, never inside the script text.
inline constexpr const char* kWaiterScript
    = "while kill -0 \"$1\" 2>/dev/null; do sleep 0.1; done; exec \"$0\"";
inline constexpr const char* kRelaunchedFrom = "--relaunched-from";
inline constexpr auto kPreviousInstanceTimeout = std::chrono::seconds(5);
inline constexpr auto kPreviousInstancePoll = std::chrono::milliseconds(50);

bool isSandboxed();

// Main thread. Starts the waiter (or, sandboxed, a new instance told the old one's id) and
// quits the application; when that cannot start, logs the error and keeps running.
void relaunch();
// The same with the launcher, this program's executable and the way to quit given.
void relaunch(
    platform::ProcessLauncher& launcher, const std::string& executable, const std::function<void()>& quit);

// The id after "--relaunched-from" when it is a decimal 32-bit number ("+" or "-" allowed).
std::optional<int32_t> relaunchedFrom(const std::vector<std::string>& arguments);
// Blocks the calling thread until that process has ended, at most `timeout`. Returns at once
// without a usable id.
void waitForPreviousInstance(
    const std::vector<std::string>& arguments, std::chrono::milliseconds timeout = kPreviousInstanceTimeout);

} // namespace AppRelaunch
} // namespace orvane
