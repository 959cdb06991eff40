#include "base/StoredDate.h"

#include <cmath>

namespace base {

namespace {

using SystemClock = std::chrono::system_clock;

constexpr std::chrono::seconds kReferenceDateOffset{978307200};
// Well inside the clock's ±292 years, counted from 1970 or from 2001.
constexpr double kMaxStoredSeconds = 8e9;

std::optional<SystemClock::duration> boundedSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::abs(seconds) > kMaxStoredSeconds)
        return std::nullopt;
    // Truncation would move a time whose seconds carry digits below the clock's tick by one tick
    // on every write and read.
    return std::chrono::round<SystemClock::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

double referenceSeconds(SystemClock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch() - kReferenceDateOffset).count();
}

std::optional<SystemClock::time_point> fromReferenceSeconds(double seconds)
{
    auto sinceReference = boundedSeconds(seconds);
    if (!sinceReference)
        return std::nullopt;
    return SystemClock::time_point(kReferenceDateOffset + *sinceReference);
}

std::optional<SystemClock::time_point> fromUnixSeconds(double seconds)
{
    auto sinceEpoch = boundedSeconds(seconds);
    if (!sinceEpoch)
        return std::nullopt;
    return SystemClock::time_point(*sinceEpoch);
}

} // namespace base
