#include "base/CaseSearch.h"

#include "base/Text.h"

#include <unicode/unistr.h>

namespace base {

namespace {

// Composed, then case-folded: "Ё" and "ё" meet, "ё" and "е" stay apart.
icu::UnicodeString folded(std::string_view text)
{
    std::string composed = nfc(repairUtf8(text));
    return icu::UnicodeString::fromUTF8(composed).foldCase();
}

} // namespace

bool containsIgnoringCase(std::string_view text, std::string_view query)
{
    if (query.empty())
        return false;
    icu::UnicodeString needle = folded(query);
    return !needle.isEmpty() && folded(text).indexOf(needle) >= 0;
}

} // namespace base
