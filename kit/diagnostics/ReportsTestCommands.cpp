/*
 * Lets a developer check error reporting from the command line, with either an ordinary test
 * report or a real crash. run turns the reporter on and then takes one of two paths: it logs an
 * error, flushes and prints the outcome, or it arms a timer whose callback aborts the process.
 * When the reporter is not configured, it prints a notice and quits before either path.
 */
#include "base/MainLoop.h"
#include "kit/diagnostics/CrashCapture.h"
#include "kit/diagnostics/ErrorReporter.h"
#include "kit/diagnostics/Log.h"
#include "kit/diagnostics/ReportsConsent.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace orvane::ReportsTestCommands {
namespace {

using namespace std::chrono_literals;

constexpr auto kCrashDelay = 1s;
constexpr auto kFlushTimeout = 10s;

// Ends the process the way a failed assertion does, leaving its reason for the crash file.
[[noreturn]] void fatalError(const std::string& message)
{
    std::fprintf(stderr, "Fatal error: %s\n", message.c_str());
    // Must come before abort, which does not return and runs no exit handlers.
    CrashCapture::setReason(message);
    std::abort();
}

std::unique_ptr<base::Timer>& crashTimer()
{
    static auto* timer = new std::unique_ptr<base::Timer>();
    return *timer;
}

} // namespace

bool run(const std::vector<std::string>& arguments, std::function<void()> quit,
         std::function<void(const std::string&)> print)
{
    auto has = [&](std::string_view flag) { return std::find(arguments.begin(), arguments.end(), flag) != arguments.end(); };
    // With both switches given, the crash wins and no test report is logged.
    bool crash = has("--crash");
    if (!crash && !has("--send-test-report"))
        return false;
    if (!quit)
        quit = [] { std::exit(0); };
    if (!print)
        print = [](const std::string& line) { std::cout << line << std::endl; };
    std::string service(ErrorReporter::kServiceName);

    if (!ErrorReporter::isConfigured()) {
        print("⚠️ у приложения нет адреса " + service + " (DSN) — отчёты не отправляются, проверять нечего");
        // The default quit does not return, so the result below matters to a caller that supplied
        // its own.
        quit();
        return true;
    }

    ErrorReporter::setEnabled(true);
    if (crash) {
        Log::info("Падение по команде --crash");
        // The timer is kept in a static holder because run returns at once. The main loop must go
        // on for another second for the crash to happen, so quit is not called on this path.
        crashTimer() = base::mainLoop().postAfter(kCrashDelay, [] {
            fatalError("Проверка отчёта о падении (--crash)");
        });
        return true;
    }

    Log::error("Тестовый отчёт из командной строки", ErrorReporter::Policy::always);
    bool delivered = true;
    if (ErrorReporter::isEnabled())
        delivered = ErrorReporter::flush(kFlushTimeout);
    if (delivered) {
        std::string environment = ErrorReporter::environment();
        std::string line = "✅ отправлено — смотри Issues проекта в " + service + " (окружение " + environment + ")";
        if (environment == "production")
            line += ": копия не из папки сборки — отчёт выглядит как от пользователя";
        print(line);
    } else {
        // Printing success here would send the developer looking for a report that never left.
        print("❌ не отправлено — проверь адрес " + service + " (DSN) и сеть");
    }
    quit();
    return true;
}

} // namespace orvane::ReportsTestCommands
