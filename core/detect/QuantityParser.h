#pragma once

#include "core/detect/Quantity.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lexora {

// Reads a short text as money ("$100", "100 долларов") or a measure ("5 km", "20 °C") and
// converts measures into their counterpart unit. Stateless; any thread.
namespace QuantityParser {

std::optional<Quantity> parse(std::string_view text);
// The number reader of `parse`: spaces and no-break spaces removed, "," read as ".", then a
// locale-free decimal ("1 000,5" → 1000.5, "1,000" → 1).
std::optional<double> number(std::string_view text);
// `value` converted into the counterpart of `unit`, rounded to two decimals and formatted for
// "ru_RU" with grouping: "3,11 mi" for 5 km.
std::string convert(double value, UnitKey unit);

// Lower-case words and symbols → currency code (58) and → unit (74).
const std::unordered_map<std::string, std::string>& currencyAliases();
const std::unordered_map<std::string, UnitKey>& unitAliases();

} // namespace QuantityParser
} // namespace lexora
