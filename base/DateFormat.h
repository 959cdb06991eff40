#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace base {

// Formats `time` with an ICU date pattern ("d MMMM yyyy") in `locale` ("ru_RU") and the
// system's time zone, or the named one ("UTC").
std::string formatDate(std::chrono::system_clock::time_point time, std::string_view pattern,
                       const char* locale, std::string_view timeZone = {});
// ISO 8601 in UTC with milliseconds: "2026-12-13T18:36:27.123Z".
std::string iso8601(std::chrono::system_clock::time_point time);

} // namespace base
