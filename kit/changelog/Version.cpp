/*
 * Splits version texts at dots, to order them by number and to tell a version from other words.
 */
#include "kit/changelog/Version.h"

#include "base/Strings.h"
#include "base/Text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orvane::Version {
namespace {

std::vector<int64_t> numbers(std::string_view text)
{
    std::vector<int64_t> values;
    for (std::string_view piece : base::split(text, ".")) {
        // Empty pieces are skipped, so "1..2" reads as 1 and 2, while isVersion refuses such a
        // text.
        if (!piece.empty())
            values.push_back(base::parseInt(piece).value_or(0));
    }
    return values;
}

} // namespace

std::strong_ordering compare(std::string_view a, std::string_view b)
{
    const auto left = numbers(a);
    const auto right = numbers(b);
    // The shorter list is padded with zeros, so "1.4" equals "1.4.0"; pieces compare as numbers,
    // so "1.10" is newer than "1.9".
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const int64_t x = i < left.size() ? left[i] : 0;
        const int64_t y = i < right.size() ? right[i] : 0;
        if (x != y)
            return x <=> y;
    }
    return std::strong_ordering::equal;
}

bool isVersion(std::string_view text)
{
    for (std::string_view piece : base::split(text, ".")) {
        if (piece.empty())
            return false;
        for (std::string_view character : base::graphemes(piece)) {
            if (!base::isNumber(character))
                return false;
        }
    }
    return true;
}

} // namespace orvane::Version
