/*
 * Maps each model family to its fixed strings: a raw name that modelFamilyFromRaw reads back, a
 * capitalised title and a short Russian note, all views of string literals and so valid for the
 * whole run.
 */
#include "core/ai/ModelFamily.h"

#include "base/RawValue.h"

namespace lexora {

std::string_view rawValue(ModelFamily family)
{
    switch (family) {
    case ModelFamily::opus:
        return "opus";
    case ModelFamily::sonnet:
        return "sonnet";
    case ModelFamily::haiku:
        return "haiku";
    case ModelFamily::fable:
        return "fable";
    }
    // Reached only for a value outside the enumeration; without a default case the compiler can
    // warn when a new family lacks its string.
    return {};
}

// The candidates come from kAllModelFamilies, so a new family has to be added there as well as to
// the switches.
std::optional<ModelFamily> modelFamilyFromRaw(std::string_view raw)
{
    return base::caseWithRawValue(kAllModelFamilies, raw);
}

std::string_view title(ModelFamily family)
{
    switch (family) {
    case ModelFamily::opus:
        return "Opus";
    case ModelFamily::sonnet:
        return "Sonnet";
    case ModelFamily::haiku:
        return "Haiku";
    case ModelFamily::fable:
        return "Fable";
    }
    return {};
}

std::string_view note(ModelFamily family)
{
    switch (family) {
    case ModelFamily::opus:
        return "Лучшее качество";
    case ModelFamily::sonnet:
        return "Быстрее и дешевле";
    case ModelFamily::haiku:
        return "Самая быстрая и дешёвая";
    case ModelFamily::fable:
        return "Самая мощная и дорогая";
    }
    return {};
}

} // namespace lexora
