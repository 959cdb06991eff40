/*
 * Converts between millisecond UTC times and the fixed-width text the database stores. Formatting
 * splits a time into its day and the time since midnight; parsing checks the separators first,
 * then the digits, then the ranges, and gives nullopt at the first failure.
 */
#include "core/storage/DatabaseTime.h"

#include <charconv>
#include <cstdio>

namespace lexora {

using namespace std::chrono;

// Cut to whole milliseconds, the finest step the stored text can carry.
DatabaseTime databaseNow() { return floor<milliseconds>(system_clock::now()); }

std::string formatDatabaseTime(DatabaseTime time)
{
    // Rounding down, not toward zero, keeps times before 1970 right: -1 ms falls on 1969-12-31
    // with a clock of 23:59:59.999.
    auto day = floor<days>(time);
    year_month_day date{day};
    hh_mm_ss<milliseconds> clock{time - day};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d.%03d", int(date.year()),
        unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
        int(clock.minutes().count()), int(clock.seconds().count()), int(clock.subseconds().count()));
    return buffer;
}

namespace {
bool readDigits(std::string_view text, size_t at, size_t count, int& out)
{
    if (at + count > text.size())
        return false;
    // from_chars alone would take a minus sign and stop quietly at the first non-digit, so "-5" or
    // "5x" has to be refused here.
    for (size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    auto result = std::from_chars(text.data() + at, text.data() + at + count, out);
    return result.ec == std::errc{};
}
} // namespace

std::optional<DatabaseTime> parseDatabaseTime(std::string_view text)
{
    // yyyy-MM-dd HH:mm:ss.SSS
    if (text.size() != 23 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':'
        || text[16] != ':' || text[19] != '.')
        return std::nullopt;
    int y, mo, d, h, mi, s, ms;
    if (!readDigits(text, 0, 4, y) || !readDigits(text, 5, 2, mo) || !readDigits(text, 8, 2, d)
        || !readDigits(text, 11, 2, h) || !readDigits(text, 14, 2, mi) || !readDigits(text, 17, 2, s)
        || !readDigits(text, 20, 3, ms))
        return std::nullopt;
    year_month_day date{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    // date.ok() turns away days such as 30 February. Milliseconds need no test, since three digits
    // cannot exceed 999.
    if (!date.ok() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return DatabaseTime{sys_days{date}} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
}

} // namespace lexora
