#pragma once

#include "core/panel/PanelItem.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

// The calculator rows shown while the search text is an expression ("2+2", "2+2 =").
struct Calculation {
    std::string expression;
    double value = 0;

    // None unless the query, without a trailing "=", looks like an expression with a value.
    static std::optional<Calculation> fromQuery(std::string_view query);
    // Copy the full line, the result, the expression; in this order.
    std::vector<PanelItem> items() const;

    bool operator==(const Calculation&) const = default;
};

// How the panel writes a computed number: decimal comma, no grouping.
std::string formatPanelNumber(double value);

} // namespace lexora
