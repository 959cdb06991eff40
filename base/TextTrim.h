#pragma once

#include <string_view>

namespace base {

// A line break: U+000A..U+000D, U+0085, U+2028, U+2029.
bool isLineBreak(char32_t codePoint);
// Whitespace that is not a line break: tab and the space separators (category Zs).
bool isSpaceOrTab(std::string_view character);
// `text` without spaces and tabs (but with its line breaks) at both ends; by characters.
std::string_view trimmedSpaces(std::string_view text);

} // namespace base
