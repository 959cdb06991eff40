#pragma once

#include "kit/diagnostics/ErrorReporter.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace orvane::Log {

// Every message goes to the log file, to the system journal and, while error reporting is on,
// to the reporter's breadcrumbs. All calls are safe from any thread and never fail.
void info(std::string_view message);
void warn(std::string_view message);
// Like `warn`, but only the first time this exact text is given in this process.
void warnOnce(std::string_view message);
// An ERROR line, then the message goes to the error reporter under `report`, grouped by the
// caller's file and line.
void error(std::string_view message, ErrorReporter::Policy report = ErrorReporter::Policy::always,
           std::source_location where = std::source_location::current());
// The same with an explicit group location ("module/File.cpp", line).
void error(std::string_view message, ErrorReporter::Policy report, std::string_view fileID,
           unsigned line);

// Returns once every line queued before the call is in the file. Never call it from the writer.
void flush();

// The last `lines` lines of the log file, redacted; nullopt when the file cannot be read.
std::optional<std::string> tail(size_t lines);
std::optional<std::string> tail(const std::filesystem::path& file, size_t lines, size_t window);

std::filesystem::path fileURL();
std::filesystem::path olderFileURL();
std::filesystem::path directory();
std::string appName();
bool isUnderTests();

// The text with the user's home paths replaced by "~".
std::string redactingUserPaths(std::string_view text);
// The same with the given home folders (longest first) in place of the user's.
std::string redactingUserPaths(std::string_view text, const std::vector<std::string>& homes);
// The home folders that redaction replaces literally, longest first.
const std::vector<std::string>& homeFolders();

// A short log text for an error: its own `logDescription()` for our errors, else its category
// (or type) and code, with those of a nested error in parentheses.
std::string describe(const std::exception& error);
std::string describe(const std::exception_ptr& error);

// Routes base::log (what base and core write) here. The first use of the log does it too; the
// application calls it first thing so that nothing core writes before that is lost.
void installAsBaseSink();

} // namespace orvane::Log
