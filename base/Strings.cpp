/*
 * Cuts and rebuilds strings in one pass from left to right, searching on from the end of the last
 * occurrence.
 */
#include "base/Strings.h"

namespace base {

std::vector<std::string_view> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    // The tail is added even when empty, so "a," gives "a" and an empty piece.
    parts.push_back(text.substr(start));
    return parts;
}

std::string replacingAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    size_t start = 0;
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        out.append(text.substr(start, at - start));
        out.append(to);
        // Text put in is not searched again, so `to` may contain `from`.
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

} // namespace base
