// What a selected text is, for the panel's smart items.

#include "core/detect/MathEvaluator.h"
#include "core/detect/TextDetector.h"
#include "fuzz/Fuzzing.h"

#include "base/Text.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text = fuzz::desktopText(fuzz::bytes(data, size));
    lexora::TextAnalysis analysis = lexora::TextDetector::analyze(text);
    if (analysis.math) {
        fuzz::check(std::isfinite(analysis.math->result), "a calculation without a finite value");
        // The expression is evaluated again on its own, so what the panel shows must lead to the
        // very same number, compared without tolerance.
        auto again = lexora::MathEvaluator::evaluate(analysis.math->expression);
        fuzz::check(again
                && (*again == analysis.math->result
                    || (std::isnan(*again) && std::isnan(analysis.math->result))),
            "the expression shown does not evaluate to the result shown");
    }
    if (analysis.quantity)
        fuzz::check(std::isfinite(analysis.quantity->value()), "a quantity without a finite number");
    // The fields are walked by pointer so that one check serves all four; an absent one is
    // skipped, a present one must be non-empty valid UTF-8.
    for (const auto* field : {&analysis.url, &analysis.email, &analysis.phone, &analysis.address})
        if (*field)
            fuzz::check(
                !(*field)->empty() && base::isValidUtf8(**field), "an empty or broken recognised text");
    // The answer is dropped: the call only has to return for this text, whatever analyze made of
    // it.
    lexora::TextDetector::looksLikeMath(text);
    return 0;
}
