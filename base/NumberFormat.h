#pragma once

#include <optional>
#include <string>

namespace base {

// ICU's decimal formatter for `locale` ("ru_RU"): at most `maxFractionDigits` fraction digits,
// none forced, ICU's default rounding (half to even), the locale's grouping separator only when
// `grouping` is set. None when ICU cannot format (an unknown locale falls back to ICU's root).
std::optional<std::string> formatDecimal(double value, const char* locale, int maxFractionDigits,
                                         bool grouping);

} // namespace base
