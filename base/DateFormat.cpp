/*
 * Turns time points into text in two ways. formatDate() goes through ICU, with a small per-thread
 * cache of formatters keyed by pattern, locale and zone, so no lock is needed; a pattern or locale
 * ICU rejects throws Error. iso8601() uses only calendar arithmetic and snprintf, without ICU or
 * the cache.
 */
#include "base/DateFormat.h"

#include "base/Error.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

namespace base {

namespace {

using FormatKey = std::tuple<std::string, std::string, std::string>; // pattern, locale, zone

// Building a SimpleDateFormat loads locale data; keep the few each thread uses.
constexpr size_t kMaxCachedFormats = 16;

icu::SimpleDateFormat& threadFormat(std::string_view pattern, const char* locale, std::string_view timeZone)
{
    thread_local std::map<FormatKey, std::unique_ptr<icu::SimpleDateFormat>> formats;
    FormatKey key{std::string(pattern), locale ? locale : "", std::string(timeZone)};
    if (auto found = formats.find(key); found != formats.end()) {
        return *found->second;
    }
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
        icu::Locale(std::get<1>(key).c_str()), status);
    if (U_FAILURE(status)) {
        throw Error("date pattern \"" + std::string(pattern) + "\": " + u_errorName(status));
    }
    if (timeZone.empty()) {
        format->adoptTimeZone(icu::TimeZone::createDefault());
    } else {
        // For an unknown name ICU gives a zone that behaves as GMT, rather than an error.
        format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
            icu::StringPiece(timeZone.data(), static_cast<int32_t>(timeZone.size())))));
    }
    // The 17th distinct key on a thread drops the 16 before it and is then stored alone. This
    // destroys formats handed out earlier, so a returned reference must not be kept past the next
    // call.
    if (formats.size() >= kMaxCachedFormats) {
        formats.clear();
    }
    return *formats.emplace(std::move(key), std::move(format)).first->second;
}

} // namespace

std::string formatDate(std::chrono::system_clock::time_point time, std::string_view pattern,
    const char* locale, std::string_view timeZone)
{
    // Rounds down before 1970 too: half a millisecond before the epoch becomes -1, where a plain
    // cast would give 0.
    auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(time).time_since_epoch().count();
    icu::UnicodeString text;
    threadFormat(pattern, locale, timeZone).format(static_cast<UDate>(milliseconds), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string iso8601(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    auto milliseconds = floor<std::chrono::milliseconds>(time);
    // With the day floored, the remainder is never negative: 1 ms before the epoch gives
    // 1969-12-31 and 23:59:59.999.
    auto day = floor<days>(milliseconds);
    year_month_day date{day};
    hh_mm_ss clock{milliseconds - day};
    char buffer[40];
    int length = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ",
        static_cast<int>(date.year()), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return std::string(buffer, static_cast<size_t>(length));
}

} // namespace base
