#pragma once

#include <string_view>

namespace base {

// Comparison as people of `locale` ("ru_RU") sort: case ignored, accents counted, runs of digits
// compared by value ("item2" before "item10"), scripts in the locale's order (Cyrillic before
// Latin for "ru_RU"). -1, 0 or 1. Any thread.
int localizedCompareIgnoringCase(std::string_view a, std::string_view b, const char* locale);

} // namespace base
