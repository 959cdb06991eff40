#pragma once

#include "base/Observable.h"

#include <string>
#include <functional>
#include <string_view>
#include <vector>

namespace orvane::ReportsConsent {

// Texts beside the consent switch, localised by the module's table.
std::string settingsTitle();
std::string explanation();
std::string onboardingTitle();
std::string onboardingExplanation(std::string_view settingsSection);

// Binds error reporting to the consent setting once per launch: on or off with its value now
// and again, on the main thread, after each change. A second call only logs a warning.
// Main thread; `consent` lives as long as the process.
void follow(base::Observable<bool>& consent);

} // namespace orvane::ReportsConsent

namespace orvane::ReportsTestCommands {

// "--send-test-report" or "--crash" among the arguments (exact matches): handles the switch and
// asks the program to quit through `quit` (default: leave the process), and returns true.
// Otherwise returns false at once. Main thread; lines go to `print` (default: standard output).
bool run(const std::vector<std::string>& arguments, std::function<void()> quit = {},
         std::function<void(const std::string&)> print = {});

} // namespace orvane::ReportsTestCommands
