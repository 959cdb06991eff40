/*
 * Sends a message to the reporter's breadcrumbs, to the log file through LogWriter's thread, and
 * to the system journal. The level functions share write(); error() then also hands the message to
 * ErrorReporter, which reads the log back through tail(). The first use of place() chooses the
 * folder, gives the writer its files and routes base's messages here, so functions that need the
 * file go through it first.
 */
#include "kit/diagnostics/Log.h"

#include "base/FileRead.h"
#include "base/LogSink.h"
#include "base/PrivateFiles.h"
#include "base/Text.h"
#include "base/XdgPaths.h"
#include "kit/diagnostics/DiagnosticsTesting.h"
#include "kit/diagnostics/LogWriter.h"
#include "kit/diagnostics/MainBundle.h"
#include "kit/diagnostics/UnifiedLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <syslog.h>

namespace orvane::Log {
namespace {

using Clock = std::chrono::system_clock;

// Bounds how much of the file is read back: when the requested lines do not fit into these bytes,
// fewer are returned.
constexpr size_t kTailWindowBytes = 96'000;
constexpr size_t kTailLines = 300;

// The kernel keeps at most 15 characters of this name, so a longer one arrives cut.
std::string processName()
{
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? std::string("lexora") : name;
}

std::filesystem::path defaultDirectory()
{
    std::filesystem::path folder;
    // Test runs get a folder of their own under the temporary directory, so their lines stay out
    // of the user's log. An application named "Editor" uses "EditorTestLogs" there.
    if (isUnderTests()) {
        std::error_code error;
        auto temp = std::filesystem::temp_directory_path(error);
        folder = (error ? std::filesystem::path("/tmp") : temp) / (appName() + "TestLogs");
    } else {
        folder = base::xdgStateHome() / appName();
    }
    return folder;
}

// Only A to Z change, independent of the locale. The bytes of other UTF-8 characters are left as
// they are.
std::string lowercaseASCII(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

struct Place {
    std::mutex mutex;
    std::filesystem::path directory;
};

// The log holds what the user typed into prompts: its folder and files are the user's alone,
// also when an older run left them open to others.
LogWriter::Files privateFiles(const std::filesystem::path& folder)
{
    base::makePrivateFolder(folder);
    // "Editor" gives "editor.log" and "editor.old.log". fileURL() and olderFileURL() build the
    // same names and must be changed together with these.
    std::string base = lowercaseASCII(appName());
    LogWriter::Files files{folder / (base + ".log"), folder / (base + ".old.log")};
    base::makePrivateFile(files.current);
    base::makePrivateFile(files.older);
    return files;
}

// The initialiser runs once, and other threads wait for it. What it calls must not come back to
// place() on the same thread, since re-entering a static's initialisation is undefined.
Place& place()
{
    static Place* shared = [] {
        auto* made = new Place();
        made->directory = defaultDirectory();
        LogWriter::shared().setFiles(privateFiles(made->directory));
        installAsBaseSink();
        return made;
    }();
    return *shared;
}

std::mutex saidMutex;
// Keeps one entry per distinct text until the process ends, so texts with changing numbers would
// make it grow and would be logged each time.
std::set<std::string, std::less<>>& said()
{
    static auto* texts = new std::set<std::string, std::less<>>();
    return *texts;
}

// 2025-03-01T12:34:56.789Z
void appendTimestamp(std::string& out, Clock::time_point time)
{
    auto since = time.time_since_epoch();
    // Rounding down rather than towards zero keeps the milliseconds within 0 to 999 before 1970
    // too: -0.25 s becomes second -1 and 750 ms.
    auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since - seconds).count();
    std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm parts {};
    gmtime_r(&whole, &parts);
    char text[32];
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                               parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                               static_cast<int>(millis));
    out.append(text, static_cast<size_t>(std::max(length, 0)));
}

void write(std::string_view level, int priority, std::string_view message)
{
    ErrorReporter::breadcrumb(level, message);
    // Must precede append(): the writer drops lines that reach it before its files are set.
    place();
    std::string line;
    // The timestamp takes 24 characters, the brackets and spaces 4 and the line feed 1, so 32
    // covers the fixed part without another allocation.
    line.reserve(32 + level.size() + message.size());
    // The time is taken on the calling thread, so it tells when the message was logged rather than
    // when it was written.
    appendTimestamp(line, LogWriter::shared().now());
    line.append(" [").append(level).append("] ").append(message).push_back('\n');
    LogWriter::shared().append(std::move(line));
    UnifiedLog::write(priority, message);
}

// "kit/diagnostics/Log.cpp" → "diagnostics/Log.cpp": the module folder and the file name.
std::string fileIDOf(std::string_view path)
{
    auto slash = path.rfind('/');
    // "Log.cpp" and "/Log.cpp" come back whole. Without the test for 0, slash - 1 would wrap round
    // and search the whole path again.
    if (slash == std::string_view::npos || slash == 0)
        return std::string(path);
    auto before = path.rfind('/', slash - 1);
    return std::string(before == std::string_view::npos ? path : path.substr(before + 1));
}

} // namespace

void info(std::string_view message) { write("INFO", LOG_INFO, message); }

void warn(std::string_view message) { write("WARN", LOG_WARNING, message); }

void warnOnce(std::string_view message)
{
    {
        std::lock_guard lock(saidMutex);
        // The text is marked before it is written, so of two threads giving the same text just one
        // goes on. The lock is gone by the time warn() runs.
        if (!said().emplace(message).second)
            return;
    }
    warn(message);
}

void error(std::string_view message, ErrorReporter::Policy report, std::source_location where)
{
    error(message, report, fileIDOf(where.file_name()), where.line());
}

void error(std::string_view message, ErrorReporter::Policy report, std::string_view fileID, unsigned line)
{
    write("ERROR", LOG_ERR, message);
    if (report == ErrorReporter::Policy::never)
        return;
    // The group looks like "diagnostics/Log.cpp:42". The line number is part of it, so a call that
    // moves to another line counts as a new kind.
    std::string group(fileID);
    group += ':';
    group += std::to_string(line);
    ErrorReporter::report(message, ErrorReporter::Level::error, group, {}, report);
}

void flush()
{
    place();
    LogWriter::shared().flush();
}

std::optional<std::string> tail(size_t lines)
{
    flush();
    return tail(fileURL(), lines, kTailWindowBytes);
}

std::optional<std::string> tail(const std::filesystem::path& file, size_t lines, size_t window)
{
    base::FileRead read = base::readRegularFileTail(file, window);
    // An empty file is treated like an unreadable one.
    if (!read.isRead() || read.text.empty())
        return std::nullopt;
    std::string& bytes = read.text;
    // A window that starts inside the file usually starts inside a line, so the piece up to the
    // first line feed is dropped. If the window has no line feed, it is kept whole.
    if (read.from != 0) {
        auto firstBreak = bytes.find('\n');
        if (firstBreak != std::string::npos)
            bytes.erase(0, firstBreak + 1);
    }
    std::string text = base::repairUtf8(bytes);

    // The last `lines` pieces between line feeds, the empty one after a final feed included.
    size_t begin = text.size() + 1;
    // `begin` starts one past the end, as if another feed followed the text. For "a\nb\n" and two
    // lines it goes from 5 to 4, the empty last piece, and then to 2, which returns "b\n".
    for (size_t taken = 0; taken < lines; ++taken) {
        if (begin == 0)
            break;
        // Searching from begin - 2 skips the feed just before the current piece; below 2 the
        // subtraction would wrap round.
        auto feed = begin >= 2 ? text.rfind('\n', begin - 2) : std::string::npos;
        begin = feed == std::string::npos ? 0 : feed + 1;
    }
    std::string result = lines == 0 ? std::string() : text.substr(std::min(begin, text.size()));
    return redactingUserPaths(result);
}

std::filesystem::path directory()
{
    auto& shared = place();
    std::lock_guard lock(shared.mutex);
    return shared.directory;
}

std::filesystem::path fileURL() { return directory() / (lowercaseASCII(appName()) + ".log"); }

std::filesystem::path olderFileURL() { return directory() / (lowercaseASCII(appName()) + ".old.log"); }

std::string appName()
{
    // Computed once, so the names of the log files cannot change during a run.
    static const std::string name = [] {
        auto info = mainAppInfo();
        return info.name.empty() ? processName() : info.name;
    }();
    return name;
}

bool isUnderTests()
{
    const char* flag = std::getenv("LEXORA_UNDER_TEST");
    // "1" and "yes" switch test mode on; an unset or empty variable and "0" do not.
    return flag && flag[0] && std::string_view(flag) != "0";
}

void installAsBaseSink()
{
    base::installLogSink([](base::LogLevel level, std::string_view message) {
        switch (level) {
        case base::LogLevel::info: info(message); break;
        case base::LogLevel::warning: warn(message); break;
        // Below the kit there is no caller location to group by: the kind key tells them apart.
        case base::LogLevel::error: error(message, ErrorReporter::Policy::always, "core", 0); break;
        }
    });
}

} // namespace orvane::Log

namespace orvane::DiagnosticsTesting {

void useLogDirectory(const std::filesystem::path& folder)
{
    auto& shared = Log::place();
    {
        std::lock_guard lock(shared.mutex);
        shared.directory = folder;
    }
    // The change of files waits its turn in the writer's queue, so earlier lines still go to the
    // old folder. After the flush the new files are in use.
    LogWriter::shared().setFiles(Log::privateFiles(folder));
    LogWriter::shared().flush();
}

// An empty function brings the system clock back.
void setClock(std::function<std::chrono::system_clock::time_point()> clock)
{
    LogWriter::shared().setClock(std::move(clock));
}

std::filesystem::path defaultLogDirectory() { return Log::defaultDirectory(); }

uint64_t appendedLines() { return LogWriter::shared().appendedLines(); }

std::optional<std::chrono::system_clock::time_point> creationTime(const std::filesystem::path& file)
{
    return LogWriter::creationTime(file);
}

void resetLogOnce()
{
    std::lock_guard lock(Log::saidMutex);
    Log::said().clear();
}

} // namespace orvane::DiagnosticsTesting
