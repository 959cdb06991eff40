/*
 * Compares two UTF-8 strings with an ICU collator for the given locale, falling back to
 * localizedStandardCompare when no collator can be had or the comparison fails. Collators are
 * built on first use and kept per thread, so calls need no lock.
 */
#include "base/Collation.h"

#include "base/Text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <map>
#include <memory>
#include <string>

namespace base {
namespace {

// A collator is not safe to share between threads; each thread keeps one per locale.
icu::Collator* collatorFor(const char* locale)
{
    thread_local std::map<std::string, std::unique_ptr<icu::Collator>> collators;
    std::string key = locale ? locale : "";
    auto found = collators.find(key);
    if (found == collators.end()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale(key.c_str()), status));
        if (U_SUCCESS(status) && collator) {
            collator->setStrength(icu::Collator::SECONDARY); // accents count, case does not
            collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        }
        // A failure in either step, creating the collator or setting the attribute, is stored as a
        // null entry: this thread does not try that locale again, and its comparisons take the
        // fallback.
        if (U_FAILURE(status))
            collator.reset();
        found = collators.emplace(key, std::move(collator)).first;
    }
    // The map keeps ownership; use the pointer only on this thread.
    return found->second.get();
}

} // namespace

int localizedCompareIgnoringCase(std::string_view a, std::string_view b, const char* locale)
{
    icu::Collator* collator = collatorFor(locale);
    if (!collator)
        return localizedStandardCompare(a, b);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                    icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status))
        return localizedStandardCompare(a, b);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

} // namespace base
