#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// The calculator and the one number formatter of calculator and conversion results.
// Stateless; any thread.
namespace MathEvaluator {

// The value of a short arithmetic text ("2 + 2 =", "10+10%", "2^-1", "1,5×2"), or none when it is
// no expression, does not parse whole, or has no finite value.
std::optional<double> evaluate(std::string_view text);

// `value` in `locale` ("ru_RU"): at most ten fraction digits, group separators only when
// `grouping` is set and |value| >= 10000.
std::string format(double value, bool grouping, const char* locale);

} // namespace MathEvaluator
} // namespace lexora
