#pragma once

#include <chrono>
#include <optional>

namespace base {

// Dates kept in files as numbers of seconds. Reading one back is bounded: the clock counts
// nanoseconds from 1970 and ends in 2262, so a number far outside that (a damaged or hostile
// file) would overflow it.

// Seconds since 1 January 2001 00:00:00 UTC, the encoding of stored records and caches.
double referenceSeconds(std::chrono::system_clock::time_point time);
// None when `seconds` is not finite or lies more than about 250 years from 2001.
std::optional<std::chrono::system_clock::time_point> fromReferenceSeconds(double seconds);
// None when `seconds` (since 1970) is not finite or lies more than about 250 years from 1970.
std::optional<std::chrono::system_clock::time_point> fromUnixSeconds(double seconds);

} // namespace base
