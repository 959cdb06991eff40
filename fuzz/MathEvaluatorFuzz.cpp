// The calculator of the panel and its number formatter.

#include "core/detect/MathEvaluator.h"
#include "fuzz/Fuzzing.h"

#include "base/Text.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text = fuzz::desktopText(fuzz::bytes(data, size));
    auto value = lexora::MathEvaluator::evaluate(text);
    if (!value)
        return 0;
    fuzz::check(std::isfinite(*value), "a value that is not finite");
    for (bool grouping : {false, true}) {
        std::string shown = lexora::MathEvaluator::format(*value, grouping, "ru_RU");
        fuzz::check(!shown.empty() && base::isValidUtf8(shown), "an empty or broken formatted number");
    }
    // What the panel shows reads back as the same number, within the ten fraction digits it keeps.
    if (std::fabs(*value) < 1e12) {
        std::string shown = lexora::MathEvaluator::format(*value, false, "ru_RU");
        std::string plain;
        for (std::string_view c : base::graphemes(shown))
            plain += c == "," ? "." : c == "\u2212" ? "-" : std::string(c);
        auto again = base::parseDouble(plain);
        fuzz::check(again.has_value(), "a formatted result that is no number");
        fuzz::check(std::fabs(*again - *value) <= 1e-9 + std::fabs(*value) * 1e-12,
            "a formatted result of another value");
    }
    return 0;
}
