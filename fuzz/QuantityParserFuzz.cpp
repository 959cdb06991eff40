// Money and measures in selected text, and their conversions.

#include "core/detect/QuantityParser.h"
#include "fuzz/Fuzzing.h"

#include "base/Text.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text = fuzz::desktopText(fuzz::bytes(data, size));
    // Infinity passes here and only NaN is refused. A parsed quantity is held to more: its value
    // must be finite.
    if (auto number = lexora::QuantityParser::number(text))
        fuzz::check(!std::isnan(*number), "a number that is NaN");
    auto quantity = lexora::QuantityParser::parse(text);
    if (!quantity)
        return 0;
    fuzz::check(std::isfinite(quantity->value()), "a quantity without a finite number");
    // A quantity is either money with a currency or a measure with a unit, so each is asked for
    // only in its own branch.
    if (quantity->isMoney()) {
        // The code must be three bytes long and unchanged by upper-casing: "USD" passes, "usd" and
        // "US" do not.
        const std::string& code = quantity->currency();
        fuzz::check(
            code.size() == 3 && base::uppercased(code) == code, "a currency that is no upper-case code");
    } else {
        std::string converted = lexora::QuantityParser::convert(quantity->value(), quantity->unit());
        fuzz::check(!converted.empty() && base::isValidUtf8(converted), "an empty or broken conversion");
    }
    return 0;
}
