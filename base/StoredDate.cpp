#include "base/StoredDate.h"

#include <cmath>

namespace base {

namespace {

using Clock = std::chrono::system_clock;

constexpr std::chrono::seconds kReferenceDateOffset{978307200};
// Well inside the clock's ±292 years, counted from 1970 or from 2001.
constexpr double kMaxStoredSeconds = 8e9;

std::optional<Clock::duration> boundedSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::abs(seconds) > kMaxStoredSeconds)
        return std::nullopt;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

} // namespace

double referenceSeconds(Clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch() - kReferenceDateOffset).count();
}

std::optional<Clock::time_point> fromReferenceSeconds(double seconds)
{
    auto sinceReference = boundedSeconds(seconds);
    if (!sinceReference)
        return std::nullopt;
    return Clock::time_point(kReferenceDateOffset + *sinceReference);
}

std::optional<Clock::time_point> fromUnixSeconds(double seconds)
{
    auto sinceEpoch = boundedSeconds(seconds);
    if (!sinceEpoch)
        return std::nullopt;
    return Clock::time_point(*sinceEpoch);
}

} // namespace base
