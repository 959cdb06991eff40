/*
 * Sends log entries either to the systemd journal or to a bounded list in memory. write picks the
 * destination at each call from a shared atomic mode. The DiagnosticsTesting functions set that
 * mode and read or empty the list, which a mutex guards so that they and the writers can be on
 * different threads.
 */
#include "kit/diagnostics/UnifiedLog.h"

#include "kit/diagnostics/DiagnosticsTesting.h"
#include "kit/diagnostics/Log.h"
#include "kit/diagnostics/MainBundle.h"

#include <atomic>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <sys/uio.h>
#include <systemd/sd-journal.h>

namespace orvane {
namespace {

constexpr size_t kMaxCapturedEntries = 10'000;

struct Capture {
    std::mutex mutex;
    std::deque<DiagnosticsTesting::UnifiedLogEntry> entries;
};

Capture& capture()
{
    // Never deleted, so entries can still be written while static objects are being destroyed.
    static Capture* shared = new Capture();
    return *shared;
}

std::atomic<int>& captureMode()
{
    // -1: undecided (capture under tests), 0: journal, 1: capture.
    static std::atomic<int> mode{-1};
    return mode;
}

struct JournalFields {
    std::string identifier;
    std::string subsystem;
};

const JournalFields& journalFields()
{
    static const JournalFields fields = [] {
        auto info = mainAppInfo();
        std::string name = Log::appName();
        return JournalFields{"SYSLOG_IDENTIFIER=" + name,
                             "ORVANE_SUBSYSTEM=" + (info.identifier.empty() ? name : info.identifier)};
    }();
    return fields;
}

} // namespace

namespace UnifiedLog {

void write(int priority, std::string_view message)
{
    int mode = captureMode().load(std::memory_order_relaxed);
    // The answer is not stored: the mode stays -1 until captureUnifiedLog settles it either way.
    if (mode < 0)
        mode = Log::isUnderTests() ? 1 : 0;
    if (mode == 1) {
        auto& shared = capture();
        std::lock_guard lock(shared.mutex);
        // At the limit the oldest entry goes, so the 10,001st write pushes out the first.
        if (shared.entries.size() >= kMaxCapturedEntries)
            shared.entries.pop_front();
        shared.entries.push_back({priority, std::string(message)});
        return;
    }

    static constexpr std::string_view kMessageField = "MESSAGE=";
    static constexpr std::string_view kCategoryField = "ORVANE_CATEGORY=app";
    char priorityField[] = "PRIORITY=0";
    // Index 9 is the digit after "PRIORITY="; the mask keeps it within 0 to 7, so LOG_ERR (3)
    // gives "PRIORITY=3".
    priorityField[9] = static_cast<char>('0' + (priority & 7));

    std::string messageField;
    messageField.reserve(kMessageField.size() + message.size());
    messageField.append(kMessageField).append(message);

    const auto& fields = journalFields();
    auto field = [](std::string_view text) {
        // iovec has no const form, but sd_journal_sendv just reads the bytes. The text is not
        // copied here, so it must live until the send.
        return iovec{const_cast<char*>(text.data()), text.size()};
    };
    iovec parts[] = {field(messageField), field(priorityField), field(fields.identifier),
                     field(fields.subsystem), field(kCategoryField)};
    // Fields carry their lengths, so a message with line breaks stays one entry.
    sd_journal_sendv(parts, 5);
}

} // namespace UnifiedLog

namespace DiagnosticsTesting {

void captureUnifiedLog(bool on) { captureMode().store(on ? 1 : 0); }

std::vector<UnifiedLogEntry> unifiedLogEntries()
{
    auto& shared = capture();
    std::lock_guard lock(shared.mutex);
    return {shared.entries.begin(), shared.entries.end()};
}

void clearUnifiedLog()
{
    auto& shared = capture();
    std::lock_guard lock(shared.mutex);
    shared.entries.clear();
}

} // namespace DiagnosticsTesting
} // namespace orvane
