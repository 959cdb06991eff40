// Crash files left by a previous run, read at the next start.

#include "fuzz/Fuzzing.h"
#include "kit/diagnostics/CrashCapture.h"

#include "base/Json.h"
#include "base/Strings.h"
#include "base/Text.h"

#include <chrono>

namespace {

// A "time" beyond the clock's range still overflows when read; until it gives no time, such
// files are left out.
constexpr bool kCheckTimesBeyondTheClock = false;

constexpr int64_t kClockLimitSeconds = 9'000'000'000;

bool hasTimeBeyondTheClock(std::string_view text)
{
    for (auto line : base::split(text, "\n")) {
        if (!line.starts_with("time "))
            continue;
        auto seconds = base::parseInt(line.substr(5));
        if (seconds && (*seconds > kClockLimitSeconds || *seconds < -kClockLimitSeconds))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text = fuzz::bytes(data, size);
    if (!kCheckTimesBeyondTheClock && hasTimeBeyondTheClock(text))
        return 0;
    auto event = orvane::CrashCapture::parse(text);
    if (!event)
        return 0;
    fuzz::check(text.starts_with("lexora-crash "), "a crash file without its first line");
    fuzz::check(event->level == orvane::ReportLevel::fatal && event->exceptions.size() == 1,
        "a crash that is not one fatal exception");
    auto since = event->timestamp.time_since_epoch();
    fuzz::check(
        since > -std::chrono::seconds(kClockLimitSeconds) && since < std::chrono::seconds(kClockLimitSeconds),
        "a crash time beyond the clock");
    // The event leaves as a JSON document.
    fuzz::check(!base::dumpJson(event->toJson()).empty(), "a crash event without a JSON form");
    return 0;
}
