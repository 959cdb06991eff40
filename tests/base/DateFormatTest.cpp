/*
 * Checks date formatting against one fixed moment, varying the pattern, locale and time zone, and
 * checks the ISO 8601 form separately. The fixed moment keeps the expected texts independent of
 * the clock, and naming a zone keeps them independent of the machine.
 */
#include "base/DateFormat.h"

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

// 2026-12-13 18:36:27.123 UTC
const system_clock::time_point kMoment = sys_days{year{2026} / 12 / 13} + 18h + 36min + 27s + 123ms;

} // namespace

TEST(DateFormat, FormatsWithPatternLocaleAndZone)
{
    struct Case {
        const char* pattern;
        const char* locale;
        const char* zone;
        std::string text;
    };
    // Moscow is 3 hours ahead of UTC, so 18:36 reads 21:36; Tokyo is 9 hours ahead, so it reads
    // 03:36 of the next day.
    const Case cases[] = {
        {"d MMMM yyyy", "ru_RU", "UTC", "13 декабря 2026"}, // genitive month
        {"LLLL yyyy", "ru_RU", "UTC", "декабрь 2026"}, // stand-alone month
        {"dd.MM.yyyy HH:mm", "ru_RU", "UTC", "13.12.2026 18:36"},
        {"dd.MM.yyyy HH:mm", "ru_RU", "Europe/Moscow", "13.12.2026 21:36"},
        {"HH:mm", "ru_RU", "Asia/Tokyo", "03:36"},
        {"d MMMM yyyy", "en_US", "UTC", "13 December 2026"},
        {"EEEE", "ru_RU", "UTC", "воскресенье"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(base::formatDate(kMoment, c.pattern, c.locale, c.zone), c.text);
    }
}

TEST(DateFormat, UsesSystemZoneByDefault)
{
    // Whatever the machine's zone, the year and day-of-year pattern is valid text.
    EXPECT_FALSE(base::formatDate(kMoment, "yyyy", "ru_RU").empty());
}

TEST(DateFormat, WritesIso8601InUtc)
{
    struct Case {
        system_clock::time_point time;
        std::string text;
    };
    // Microseconds are cut and not rounded, so 59.999999 s stays 59.999. One millisecond before
    // the epoch has to round down into 1969.
    const Case cases[] = {
        {kMoment, "2026-12-13T18:36:27.123Z"},
        {system_clock::time_point{}, "1970-01-01T00:00:00.000Z"},
        {sys_days{year{2024} / 2 / 29} + 23h + 59min + 59s + 999ms + 999us, "2024-02-29T23:59:59.999Z"},
        {system_clock::time_point{} - 1ms, "1969-12-31T23:59:59.999Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::iso8601(c.time), c.text);
    }
}
