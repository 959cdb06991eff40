#pragma once

#include <string_view>

namespace base {

// Whether `text` contains `query` ignoring case only: accents count ("е" is not in "ё");
// canonically equivalent spellings match. An empty query is contained nowhere.
bool containsIgnoringCase(std::string_view text, std::string_view query);

} // namespace base
