#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The text itself when it has at most `limit` characters, else its first `limit` characters
// followed by "…".
std::string cutToCharacters(std::string_view text, size_t limit);

} // namespace orvane
