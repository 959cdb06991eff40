#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace base {

// The pieces of `text` between occurrences of `separator` (views into `text`); an empty text
// gives one empty piece.
std::vector<std::string_view> split(std::string_view text, std::string_view separator);
// `text` with every occurrence of `from` (non-empty) replaced by `to`, left to right.
std::string replacingAll(std::string_view text, std::string_view from, std::string_view to);

} // namespace base
