/*
 * Turns version texts into lists of numbers and compares those lists, so that "1.10" ranks above
 * "1.9". A text that `parse` refuses makes `isNewer` false on either side.
 */
#include "kit/updates/StrictVersion.h"

#include "base/Strings.h"

#include <algorithm>
#include <charconv>

namespace orvane::StrictVersion {
namespace {

constexpr size_t kMaxParts = 4;
// Nine digits reach at most 999999999, so the conversion in `parse` cannot overflow and its result
// needs no check.
constexpr size_t kMaxDigits = 9;

} // namespace

std::optional<std::vector<uint64_t>> parse(std::string_view text)
{
    const auto pieces = base::split(text, ".");
    if (pieces.size() > kMaxParts)
        return std::nullopt;
    std::vector<uint64_t> parts;
    for (std::string_view piece : pieces) {
        if (piece.empty() || piece.size() > kMaxDigits
            || !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        uint64_t value = 0;
        std::from_chars(piece.data(), piece.data() + piece.size(), value);
        parts.push_back(value);
    }
    return parts;
}

bool isNewer(std::string_view candidate, std::string_view current)
{
    auto a = parse(candidate);
    auto b = parse(current);
    if (!a || !b)
        return false;
    // Vectors compare element by element, and a longer one wins over its own prefix. Without the
    // zero padding, "1.2.0" would be newer than "1.2".
    const size_t size = std::max(a->size(), b->size());
    a->resize(size, 0);
    b->resize(size, 0);
    return *a > *b;
}

} // namespace orvane::StrictVersion
