// Crash files left by a previous run, read at the next start.

#include "fuzz/Fuzzing.h"
#include "kit/diagnostics/CrashCapture.h"

#include "base/Json.h"
#include "base/Strings.h"
#include "base/Text.h"

#include <chrono>

namespace {

constexpr int64_t kClockLimitSeconds = 9'000'000'000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text = fuzz::bytes(data, size);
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
