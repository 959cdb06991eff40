#pragma once

#include <string>
#include <string_view>

namespace lexora {

// The content pages' search: the query without spaces and tabs at its ends (line breaks stay),
// found in a text ignoring letter case while accents and "ё" still count.
std::string_view trimmedQuery(std::string_view query);
bool containsIgnoringCase(std::string_view text, std::string_view trimmedQuery);

} // namespace lexora
