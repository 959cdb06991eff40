/*
 * Takes reports from any thread and hands them to the reporting client while the user's consent
 * holds. report() first asks the gate; what it admits goes to countAndSend(), which applies the
 * limit per kind and moves to the main thread, where send() gathers the facts and fills the scope.
 * switchOn() and switchOff() share gate tickets, so that overlapping switches do not close one
 * another's client. The endpoint has to be stored with configure() before setEnabled(true), which
 * otherwise ends switched off.
 */
#include "kit/diagnostics/ErrorReporter.h"

#include "base/MainLoop.h"
#include "base/Regex.h"
#include "base/Text.h"
#include "kit/diagnostics/DiagnosticsTesting.h"
#include "kit/diagnostics/Log.h"
#include "kit/diagnostics/MainBundle.h"
#include "kit/diagnostics/ReportClient.h"
#include "kit/diagnostics/ReportGate.h"
#include "kit/diagnostics/ReportText.h"
#include "kit/diagnostics/SystemInfo.h"

#include <mutex>
#include <optional>

namespace orvane::ErrorReporter {
namespace {

constexpr size_t kQueueCapacity = 20;
constexpr size_t kKindCharacters = 120;
constexpr size_t kMaxEventCharacters = 500;
constexpr size_t kReportedLogLines = 300;
constexpr size_t kMaxBreadcrumbs = 150;
constexpr size_t kMaxCacheItems = 100;

using Gate = ReportGate<Pending>;

// The gate is allocated once and never deleted, so a report made while the process exits still
// finds it. The counts and the endpoint below are held the same way.
Gate& gate()
{
    static Gate* shared = new Gate(kQueueCapacity);
    return *shared;
}

// Guards sentPerKind(). It is released before a report is sent, since sending reads the log and
// runs the application's hooks.
std::mutex countsMutex;
std::map<std::string, int>& sentPerKind()
{
    static auto* counts = new std::map<std::string, int>();
    return *counts;
}

std::mutex dsnMutex;
std::optional<std::string>& dsn()
{
    static auto* endpoint = new std::optional<std::string>();
    return *endpoint;
}

ReportClient& client()
{
    // Never destroyed: a report may still be flushed while the process exits.
    static ReportClient* shared = new ReportClient();
    return *shared;
}

// Returns a copy, so the caller can use the endpoint without holding dsnMutex.
std::optional<std::string> storedEndpoint()
{
    std::lock_guard lock(dsnMutex);
    return dsn();
}

// The message with its numbers as "#", cut to 120 characters: the second half of the kind key
// and of the fingerprint. Built from the redacted message, since the fingerprint leaves too.
std::string kindText(std::string_view message)
{
    // The optional fraction belongs to the number: "took 12.5 s" and "took 7 s" both become "took
    // # s".
    static const base::Regex numbers(R"(\d+([.,]\d+)?)");
    // Numbers are replaced before the cut; otherwise their differing lengths would shift it and
    // split one kind into several.
    std::string replaced = numbers.replaceAll(Log::redactingUserPaths(message), "#");
    return std::string(base::graphemePrefix(replaced, kKindCharacters));
}

std::string releaseName()
{
    auto info = mainAppInfo();
    std::string release = Log::appName() + "@" + (info.version.empty() ? "?" : info.version);
    if (!info.build.empty())
        release += "+" + info.build;
    return release;
}

// A level other than the two tested here, also an unknown one, becomes info.
ReportLevel breadcrumbLevel(std::string_view level)
{
    if (level == "ERROR")
        return ReportLevel::error;
    if (level == "WARN")
        return ReportLevel::warning;
    return ReportLevel::info;
}

// Main thread only: appState is read here.
void send(const Pending& pending)
{
    // The hooks are empty until the application sets them, and calling an empty std::function
    // throws, hence the test. The first pair of parentheses fetches the hook, the second runs it.
    Facts facts = appState() ? appState()() : Facts{};
    auto contexts = extraContexts() ? extraContexts()() : std::map<std::string, Facts>{};
    // tail() flushes the log first, so the attachment can hold the line of the very error being
    // reported: Log::error() writes it before it calls report().
    std::optional<std::string> attachment = Log::tail(kReportedLogLines);
    // Redaction comes before the cut, because a home path cut in half might no longer be
    // recognised.
    std::string text = cutToCharacters(Log::redactingUserPaths(pending.message), kMaxEventCharacters);
    std::string second = kindText(pending.message);

    client().captureMessage(text, [&](ReportScope& scope) {
        scope.level = pending.level == Level::error ? ReportLevel::error : ReportLevel::warning;
        // The same two parts that kindKey() joins, so reports counted as one kind here carry one
        // fingerprint.
        scope.fingerprint = {pending.group, second};
        scope.tags["where"] = pending.group;
        if (!facts.empty()) {
            if (auto engine = facts.find("activeEngine"); engine != facts.end())
                scope.tags["engine"] = engine->second;
            scope.contexts["app"] = facts;
        }
        if (!pending.extra.empty())
            scope.contexts["details"] = pending.extra;
        // Assigned last: an extra context named "app" or "details" replaces the one set above.
        for (const auto& [name, values] : contexts)
            scope.contexts[name] = values;
        if (attachment)
            scope.attachments.push_back({Log::fileURL().filename().string(), "text/plain", *attachment});
    });
}

// Counts the report against its kind and sends it on the main thread; false when over the limit.
void countAndSend(Pending pending, int limit)
{
    // Group "diagnostics/Log.cpp:42" with the message "Read 15 bytes" gives the key
    // "diagnostics/Log.cpp:42|Read # bytes".
    std::string key = kindKey(pending.group, pending.message);
    {
        std::lock_guard lock(countsMutex);
        // A new kind starts at 0. With a limit of 3, the first three calls see 0, 1 and 2 and
        // pass, and the fourth sees 3 and stops. Test and increment share one lock, so two threads
        // cannot both take the last place.
        int& count = sentPerKind()[key];
        if (count >= limit)
            return;
        count += 1;
    }
    auto& loop = base::mainLoop();
    if (loop.isMainThread())
        send(pending);
    else
        loop.post([pending = std::move(pending)] { send(pending); });
}

void switchOff()
{
    auto before = gate().switchOff();
    if (before.current == Gate::Switch::on) {
        // Only the client this "on" started: a switch-on that overtook us keeps its own.
        client().closeIfStartedBy(before.onTicket);
        Log::info("Отчёты об ошибках выключены");
    }
}

void switchOn()
{
    // The ticket identifies this attempt: the client is started under it, and closeIfStartedBy()
    // uses it to leave a client started by another attempt alone.
    auto ticket = gate().beginTurningOn();
    if (!ticket)
        return;

    ReportClient::Options options;
    options.endpoint = storedEndpoint().value_or("");
    options.environment = environment();
    options.release = releaseName();
    options.maxBreadcrumbs = kMaxBreadcrumbs;
    options.maxCacheItems = kMaxCacheItems;
    // setEnabled(false) discards this same folder, so the two paths must change together.
    options.outbox = Log::directory() / "reports";
    options.beforeSend = [](ReportEvent event) { return scrub(std::move(event)); };
    options.beforeBreadcrumb = [](ReportBreadcrumb crumb) { return scrubBreadcrumb(std::move(crumb)); };
    if (client().start(std::move(options), *ticket)) {
        auto facts = SystemInfo::collect();
        client().configureScope([&](ReportScope& scope) {
            scope.contexts["mac"] = facts;
            scope.tags["chip"] = SystemInfo::chip();
            scope.tags["ram_gb"] = SystemInfo::ramGB();
        });
    }

    // No queue means that this attempt no longer counts, so the client it may have started is
    // closed again and nothing is replayed.
    auto queued = gate().finishTurningOn(*ticket);
    if (!queued) {
        client().closeIfStartedBy(*ticket);
        return;
    }
    Log::info("Отчёты об ошибках включены");
    for (auto& pending : *queued) {
        // The gate is asked again for each report, as reporting may be switched off while the
        // queue is being replayed.
        if (gate().admit(pending))
            countAndSend(std::move(pending), maxPerKind);
    }
    // Events and crash files left by earlier runs go now that the consent holds.
    client().sendPending();
}

} // namespace

void configure(std::string_view endpoint)
{
    // The endpoint is read when reporting is switched on, so a later change waits for the next
    // switch-on.
    std::lock_guard lock(dsnMutex);
    dsn() = std::string(endpoint);
}

bool isConfigured()
{
    std::lock_guard lock(dsnMutex);
    return dsn() && !dsn()->empty();
}

void setEnabled(bool enabled)
{
    if (!enabled) {
        // Switching off comes first, so that a running client is closed before its folder is
        // discarded.
        switchOff();
        // Refused consent: what waits on disk from earlier runs never leaves either.
        ReportClient::discardOutbox(Log::directory() / "reports");
        return;
    }
    if (!isConfigured()) {
        Log::warnOnce("Отчёты об ошибках: у приложения нет адреса " + std::string(kServiceName)
                      + " (DSN) — не отправляются");
        // A missing endpoint is not a refused consent: reporting goes off, but reports waiting on
        // disk stay.
        switchOff();
        return;
    }
    switchOn();
}

bool isEnabled() { return gate().current() == Gate::Switch::on; }

void report(std::string_view message, Level level, std::string_view group, const Facts& extra, Policy policy)
{
    // Tested ahead of the gate, so such a message neither waits for the consent nor uses up its
    // kind's count.
    if (policy == Policy::never)
        return;
    Pending pending{std::string(message), level, std::string(group), extra};
    if (!gate().admit(pending))
        return;
    countAndSend(std::move(pending), policy == Policy::oncePerLaunch ? 1 : maxPerKind);
}

bool flush(std::chrono::duration<double> timeout)
{
    if (gate().current() != Gate::Switch::on)
        return true;
    // The cast drops fractions of a millisecond: 1.5 s becomes 1500 ms, and 0.0005 s becomes 0.
    return client().flush(std::chrono::duration_cast<std::chrono::milliseconds>(timeout));
}

void breadcrumb(std::string_view level, std::string_view message)
{
    if (gate().current() != Gate::Switch::on)
        return;
    client().addBreadcrumb({std::chrono::system_clock::now(), breadcrumbLevel(level), "log", std::string(message)});
}

// Handed out by reference without a lock, which is why setting and reading must both stay on the
// main thread.
std::function<Facts()>& appState()
{
    static std::function<Facts()> hook;
    return hook;
}

std::function<std::map<std::string, Facts>()>& extraContexts()
{
    static std::function<std::map<std::string, Facts>()> hook;
    return hook;
}

std::string environment()
{
    return isBuildTreeExecutable(mainExecutablePath()) ? "development" : "production";
}

bool isDevPath(std::string_view path)
{
    // Build folders are tested before the installed prefixes, so "/opt/x/build/app" is a
    // development path. "/home/u/.local/bin/app" is not one, while "/home/u/bin/app" is.
    if (path.find("/build/") != std::string_view::npos || path.find("/DerivedData/") != std::string_view::npos)
        return true;
    for (std::string_view prefix : {"/usr/", "/opt/", "/app/", "/snap/"}) {
        if (path.starts_with(prefix))
            return false;
    }
    return path.find("/.local/") == std::string_view::npos;
}

std::string kindKey(std::string_view group, std::string_view message)
{
    return std::string(group) + "|" + kindText(message);
}

} // namespace orvane::ErrorReporter

namespace orvane::DiagnosticsTesting {

bool clientStarted() { return ErrorReporter::client().isStarted(); }

// The client is closed before the state it was started from is cleared. The two locks are taken
// one after the other, never nested, so no lock order arises.
void resetDiagnostics()
{
    ErrorReporter::client().close();
    ErrorReporter::gate().reset();
    {
        std::lock_guard lock(ErrorReporter::countsMutex);
        ErrorReporter::sentPerKind().clear();
    }
    {
        std::lock_guard lock(ErrorReporter::dsnMutex);
        ErrorReporter::dsn().reset();
    }
    ErrorReporter::appState() = nullptr;
    ErrorReporter::extraContexts() = nullptr;
    resetLogOnce();
    resetConsentBinding();
}

} // namespace orvane::DiagnosticsTesting
