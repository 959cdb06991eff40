#pragma once

#include "kit/diagnostics/ReportEvent.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace orvane::CrashCapture {

// Installs handlers for the fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT). A handler
// writes a small crash file (signal, time, reason, backtrace) into `outbox` with
// async-signal-safe calls only, then lets the signal end the process as it would have. An
// uncaught exception leaves its description as the reason before it aborts.
void install(const std::filesystem::path& outbox, std::string_view release, std::string_view environment);
// Puts the previous handlers back.
void uninstall();
// A text that a deliberate fatal error leaves for the crash file. Not for signal handlers.
void setReason(std::string_view reason);

// Turns the crash files in `outbox` into events (level fatal, the signal as the exception with
// the backtrace) and deletes the files.
std::vector<ReportEvent> collect(const std::filesystem::path& outbox);

// Parses one crash file's text.
std::optional<ReportEvent> parse(std::string_view text);

} // namespace orvane::CrashCapture
