#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace orvane {
struct ReportEvent;
struct ReportBreadcrumb;
} // namespace orvane

namespace orvane::ErrorReporter {

enum class Level { warning, error };

// How a logged error is reported: `always` at most `maxPerKind` times per launch, `oncePerLaunch`
// at most once, `never` not at all.
enum class Policy { always, oncePerLaunch, never };

using Facts = std::map<std::string, std::string>;

// A report waiting for the consent.
struct Pending {
    std::string message;
    Level level = Level::error;
    std::string group;
    Facts extra;
};

inline constexpr int maxPerKind = 3;
// The reporting service our client talks to, as printed by the test switches.
inline constexpr std::string_view kServiceName = "Orvane Reports";

// Stores the endpoint; starts nothing. An empty text leaves reporting unconfigured.
void configure(std::string_view dsn);
bool isConfigured();

// The consent switch. On starts the client (when an endpoint exists) and replays the reports
// that waited; off closes it and drops them.
void setEnabled(bool enabled);
bool isEnabled();

void report(std::string_view message, Level level, std::string_view group, const Facts& extra, Policy policy);

// Delivers what the client holds, waiting at most `timeout`; only while reporting is on.
// Returns whether everything held was delivered.
bool flush(std::chrono::duration<double> timeout);

// A breadcrumb of a log line ("INFO", "WARN", "ERROR"), recorded only while reporting is on.
void breadcrumb(std::string_view level, std::string_view message);

// Hooks read on the main thread at each send: facts about the application's state, and extra
// contexts by name. Set at launch on the main thread.
std::function<Facts()>& appState();
std::function<std::map<std::string, Facts>()>& extraContexts();

// "development" for a build-tree executable, otherwise "production".
std::string environment();
// A path of a development build: it contains "/build/" or "/DerivedData/", or lies outside the
// installed prefixes (/usr/, /opt/, /app/, /snap/, or a ".local" folder).
bool isDevPath(std::string_view path);

// The client's event filter: personal data and home paths out of everything that leaves.
ReportEvent scrub(ReportEvent event);
// The client's breadcrumb filter: the message redacted and cut to 300 characters.
ReportBreadcrumb scrubBreadcrumb(ReportBreadcrumb breadcrumb);

// The key that counts reports of one kind: the group, "|", and the first 120 characters of the
// redacted message with its numbers replaced by "#".
std::string kindKey(std::string_view group, std::string_view message);

} // namespace orvane::ErrorReporter
