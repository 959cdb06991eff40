#pragma once

// Hooks for tests and benchmarks only: the program itself never calls these.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::DiagnosticsTesting {

// Points the log (and the report outbox under it) at `folder`, after the lines queued so far.
void useLogDirectory(const std::filesystem::path& folder);
// The wall clock behind time stamps and the log's age; nullptr restores the real one.
void setClock(std::function<std::chrono::system_clock::time_point()> clock);
// Lines the writer has appended since the start (or since the last reset).
uint64_t appendedLines();

struct UnifiedLogEntry {
    int priority = 0; // syslog priority
    std::string message;
};
// Collects journal entries in memory instead of sending them (the default under tests).
void captureUnifiedLog(bool capture);
std::vector<UnifiedLogEntry> unifiedLogEntries();
void clearUnifiedLog();

void resetLogOnce();
void resetConsentBinding();
// Whether the error-tracking client is running.
bool clientStarted();
// Where the log would go without `useLogDirectory`.
std::filesystem::path defaultLogDirectory();
// Forgets the once-only warnings, the reporter's switch, queue, counts, endpoint and hooks.
void resetDiagnostics();

// The creation time the log's rotation reads for `file`, when the file system records one.
std::optional<std::chrono::system_clock::time_point> creationTime(const std::filesystem::path& file);

} // namespace orvane::DiagnosticsTesting
