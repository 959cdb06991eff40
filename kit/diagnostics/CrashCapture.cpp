#include "kit/diagnostics/CrashCapture.h"

#include "base/FileRead.h"
#include "base/PrivateFiles.h"
#include "base/StoredDate.h"
#include "base/Text.h"
#include "kit/diagnostics/Log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <exception>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace orvane::CrashCapture {
namespace {

constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;
constexpr std::string_view kCrashExtension = ".crash";
// A header, a reason and 64 frames, each a module path and a symbol: well below a megabyte.
constexpr std::uintmax_t kMaxCrashFileBytes = 4 << 20;

// Everything the handler touches is prepared before a signal can arrive: no allocation, no
// locks, no formatting library inside it.
char crashPath[4096];
char header[2048];
size_t headerLength = 0;
char reason[512];
std::atomic<size_t> reasonLength{0};
struct sigaction previous[NSIG];
std::atomic<bool> crashWritten{false};
bool installed = false;
std::terminate_handler previousTerminate = nullptr;
std::mutex installMutex;
alignas(16) char alternateStack[64 * 1024];

void writeAll(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

void writeText(int fd, const char* text) { writeAll(fd, text, std::strlen(text)); }

void writeNumber(int fd, unsigned long long value)
{
    char digits[24];
    size_t at = sizeof digits;
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    writeAll(fd, digits + at, sizeof digits - at);
}

void onFatalSignal(int signal, siginfo_t*, void*)
{
    // The handler the signal is handed on to may end the process with another one (a sanitizer
    // reports a SIGSEGV and aborts): the file keeps the first, which is the cause.
    int fd = crashWritten.exchange(true) ? -1 : ::open(crashPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, "lexora-crash 1\nsignal ");
        writeNumber(fd, static_cast<unsigned long long>(signal));
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        writeText(fd, "\ntime ");
        writeNumber(fd, static_cast<unsigned long long>(now.tv_sec));
        writeText(fd, "\n");
        writeAll(fd, header, headerLength);
        size_t reasonBytes = reasonLength.load();
        if (reasonBytes > 0) {
            writeText(fd, "reason ");
            writeAll(fd, reason, reasonBytes);
            writeText(fd, "\n");
        }
        writeText(fd, "frames\n");
        void* frames[kMaxFrames];
        int count = backtrace(frames, kMaxFrames);
        backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // Let the signal do what it would have done without us.
    sigaction(signal, &previous[signal], nullptr);
    raise(signal);
}

// An uncaught exception ends in abort(): its text becomes the reason the crash file carries.
[[noreturn]] void onTerminate()
{
    if (auto error = std::current_exception())
        setReason(Log::describe(error));
    if (previousTerminate)
        previousTerminate();
    std::abort();
}

std::string signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal " + std::to_string(signal);
    }
}

// "/usr/lib/libc.so.6(abort+0xd3) [0x7f...]", "./lexora(+0x1234) [0x55...]" or "[0x...]"
ReportFrame parseFrame(std::string_view line)
{
    ReportFrame frame;
    // The symbol is the last parenthesised group before the address: a module path may hold
    // parentheses of its own.
    auto bracket = line.rfind('[');
    auto open = line.rfind('(', bracket == std::string_view::npos ? std::string_view::npos : bracket);
    if (bracket != std::string_view::npos) {
        auto close = line.find(']', bracket);
        frame.instructionAddress = std::string(line.substr(bracket + 1, close == std::string_view::npos ? std::string_view::npos : close - bracket - 1));
    }
    if (open != std::string_view::npos) {
        frame.package = std::string(line.substr(0, open));
        auto close = line.find(')', open);
        auto symbol = line.substr(open + 1, close == std::string_view::npos ? 0 : close - open - 1);
        if (!symbol.empty())
            frame.function = std::string(symbol);
    } else if (bracket != std::string_view::npos && bracket > 0) {
        auto module = base::trimmed(line.substr(0, bracket));
        if (!module.empty())
            frame.package = std::string(module);
    }
    return frame;
}

} // namespace

void install(const std::filesystem::path& outbox, std::string_view release, std::string_view environment)
{
    std::lock_guard lock(installMutex);
    base::makePrivateFolder(outbox);
    std::string path = (outbox / ("crash-" + std::to_string(::getpid()) + std::string(kCrashExtension))).string();
    std::string text = "release " + std::string(release) + "\nenvironment " + std::string(environment) + "\n";
    if (path.size() >= sizeof crashPath || text.size() >= sizeof header)
        return;
    std::memcpy(crashPath, path.c_str(), path.size() + 1);
    std::memcpy(header, text.data(), text.size());
    headerLength = text.size();

    // The first backtrace loads the unwinder; it must not happen inside a handler.
    void* warmUp[1];
    backtrace(warmUp, 1);

    // The one static alternate stack serves the main thread, where a stack overflow is most
    // likely; a worker thread that happens to start reporting must not take it and exit with it.
    if (::gettid() == ::getpid()) {
        stack_t stack {};
        stack.ss_sp = alternateStack;
        stack.ss_size = sizeof alternateStack;
        sigaltstack(&stack, nullptr);
    }

    if (installed)
        return;
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        sigaction(signal, &action, &previous[signal]);
    previousTerminate = std::set_terminate(onTerminate);
    installed = true;
}

void uninstall()
{
    std::lock_guard lock(installMutex);
    if (!installed)
        return;
    for (int signal : kFatalSignals)
        sigaction(signal, &previous[signal], nullptr);
    std::set_terminate(previousTerminate);
    installed = false;
}

void setReason(std::string_view text)
{
    std::string line(text.substr(0, sizeof reason - 1));
    std::replace(line.begin(), line.end(), '\n', ' ');
    reasonLength.store(0);
    std::memcpy(reason, line.data(), line.size());
    reasonLength.store(line.size());
}

std::optional<ReportEvent> parse(std::string_view text)
{
    if (!text.starts_with("lexora-crash "))
        return std::nullopt;
    ReportEvent event;
    event.level = ReportLevel::fatal;
    event.timestamp = std::chrono::system_clock::now();
    int signal = 0;
    std::optional<std::string> why;
    ReportStackTrace trace;
    bool inFrames = false;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        if (inFrames) {
            if (!line.empty())
                trace.frames.push_back(parseFrame(line));
            continue;
        }
        auto space = line.find(' ');
        std::string_view key = std::string_view(line).substr(0, space);
        std::string_view value = space == std::string::npos ? std::string_view() : std::string_view(line).substr(space + 1);
        if (key == "signal") {
            signal = static_cast<int>(base::parseInt(value).value_or(0));
        } else if (key == "time") {
            // A time the clock cannot hold is no time: the event keeps the time it was read.
            if (auto seconds = base::parseInt(value))
                if (auto time = base::fromUnixSeconds(static_cast<double>(*seconds)))
                    event.timestamp = *time;
        } else if (key == "release") {
            event.release = std::string(value);
        } else if (key == "environment") {
            event.environment = std::string(value);
        } else if (key == "reason") {
            why = std::string(value);
        } else if (key == "frames") {
            inFrames = true;
        }
    }
    // The unwinder lists the innermost frame first; reports list the outermost first.
    std::reverse(trace.frames.begin(), trace.frames.end());
    ReportException exception;
    exception.type = signalName(signal);
    exception.value = why ? *why : "Fatal signal " + std::to_string(signal);
    if (!trace.frames.empty())
        exception.stacktrace = std::move(trace);
    event.exceptions.push_back(std::move(exception));
    return event;
}

std::vector<ReportEvent> collect(const std::filesystem::path& outbox)
{
    std::vector<ReportEvent> events;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // This process's own file is one being written by a crash in progress.
    std::string own = "crash-" + std::to_string(::getpid()) + std::string(kCrashExtension);
    for (const auto& entry : std::filesystem::directory_iterator(outbox, error)) {
        if (entry.path().extension() == kCrashExtension && entry.path().filename() != own)
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        // Whatever is no regular file (a pipe would hold the sender) or is larger than any crash
        // file goes as a damaged one does.
        if (auto read = base::readRegularFile(file, kMaxCrashFileBytes); read.isRead()) {
            if (auto event = parse(read.text))
                events.push_back(std::move(*event));
        }
        std::filesystem::remove(file, error);
    }
    return events;
}

} // namespace orvane::CrashCapture
