/*
 * Turns doubles into decimal text through ICU. Each combination of locale, fraction digits and
 * grouping gets one formatter, built on first use under a mutex and kept for the rest of the
 * process, while the formatting itself runs outside that lock.
 */
#include "base/NumberFormat.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <map>
#include <mutex>
#include <tuple>

namespace base {
namespace {

using icu::number::LocalizedNumberFormatter;

// Building a formatter costs far more than using one, and a built one is thread-safe.
const LocalizedNumberFormatter& formatterFor(const char* locale, int maxFractionDigits, bool grouping)
{
    static std::mutex mutex;
    static std::map<std::tuple<std::string, int, bool>, LocalizedNumberFormatter> cache;
    std::lock_guard lock(mutex);
    auto key = std::make_tuple(std::string(locale ? locale : ""), maxFractionDigits, grouping);
    auto found = cache.find(key);
    if (found == cache.end()) {
        // The minimum of 0 adds no padding: with a maximum of 3, 1.5 keeps one fraction digit and
        // 2 has none.
        auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale(std::get<0>(key).c_str()))
                             .precision(icu::number::Precision::minMaxFraction(0, maxFractionDigits))
                             .grouping(grouping ? UNUM_GROUPING_ON_ALIGNED : UNUM_GROUPING_OFF);
        found = cache.emplace(key, std::move(formatter)).first;
    }
    // The reference outlives the lock because map entries do not move and nothing is erased from
    // the cache.
    return found->second;
}

} // namespace

std::optional<std::string> formatDecimal(double value, const char* locale, int maxFractionDigits,
                                         bool grouping)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto& formatter = formatterFor(locale, maxFractionDigits, grouping);
    auto formatted = formatter.formatDouble(value, status);
    // The builder calls take no status, so a bad setting also shows up here.
    if (U_FAILURE(status))
        return std::nullopt;
    icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace base
