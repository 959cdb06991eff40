#pragma once

#include <optional>
#include <ranges>
#include <string_view>

namespace base {

// The case among `allCases` whose stored text `rawValue(case)` (found next to the enumeration)
// is `raw`; the one reading of every enumeration stored by its case name.
template <std::ranges::input_range Cases>
std::optional<std::ranges::range_value_t<Cases>> caseWithRawValue(const Cases& allCases, std::string_view raw)
{
    for (const auto& value : allCases)
        if (rawValue(value) == raw)
            return value;
    return std::nullopt;
}

} // namespace base
