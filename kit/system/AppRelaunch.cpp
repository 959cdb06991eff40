/*
 * Restarts the program by starting its successor first and quitting second, so that a failed start
 * leaves this process running. Without a sandbox a shell waits for the old process to end; in one,
 * the new instance starts at once with the old id among its arguments and can wait through
 * waitForPreviousInstance.
 */
#include "kit/system/AppRelaunch.h"

#include "kit/diagnostics/Log.h"
#include "platform/process/CurrentExecutable.h"
#include "platform/process/ProcessLauncher.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace orvane::AppRelaunch {
namespace {

// Running: it exists and is not a zombie waiting for its parent.
bool isRunning(int32_t pid)
{
    // Signal 0 only tests for the process; EPERM means that it exists but may not be signalled.
    if (::kill(pid, 0) != 0 && errno != EPERM)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    // The state letter stands two characters after the command name's closing parenthesis. The
    // name may itself contain parentheses, hence the search from the end: in "42 (a) b) Z 1" the
    // last one is at 8 and the state at 10.
    auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

} // namespace

bool isSandboxed() { return std::getenv("APP_SANDBOX_CONTAINER_ID") != nullptr; }

void relaunch()
{
    relaunch(platform::processLauncher(), platform::currentExecutable().string(),
        [] { QCoreApplication::quit(); });
}

void relaunch(
    platform::ProcessLauncher& launcher, const std::string& executable, const std::function<void()>& quit)
{
    std::string pid = std::to_string(::getpid());
    try {
        if (isSandboxed())
            launcher.launchDetached(executable, {kRelaunchedFrom, pid});
        else
            launcher.launchDetached("/bin/sh", {"-c", kWaiterScript, executable, pid});
    } catch (const std::exception& error) {
        Log::error("Перезапуск не удался: " + Log::describe(error), ErrorReporter::Policy::always);
        return;
    }
    quit();
}

std::optional<int32_t> relaunchedFrom(const std::vector<std::string>& arguments)
{
    auto it = std::find(arguments.begin(), arguments.end(), kRelaunchedFrom);
    // A flag that comes last has no id after it and counts as absent.
    if (it == arguments.end() || std::next(it) == arguments.end())
        return std::nullopt;
    std::string_view text = *std::next(it);
    // One optional sign, then digits only; from_chars takes "-" itself but not "+".
    bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    // Only one sign is dropped: "-5" is checked as "5", while "+-5" is checked as "-5" and
    // refused.
    std::string_view digits = !plus && !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone do not ensure the range: 2147483648 is one too many for int32_t and gives no
    // id.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void waitForPreviousInstance(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout)
{
    auto pid = relaunchedFrom(arguments);
    // 0 and negative ids name process groups, never the previous instance.
    if (!pid || *pid <= 0)
        return;
    // On timeout the caller is not told that the old process still runs.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (isRunning(*pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kPreviousInstancePoll);
}

} // namespace orvane::AppRelaunch
