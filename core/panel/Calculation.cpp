/*
 * Turns a panel query into a calculation, and that into rows which copy it in different forms.
 * fromQuery yields a value only if the text passes looksLikeMath and evaluates; items then works
 * from the stored expression and number.
 */
#include "core/panel/Calculation.h"

#include "base/Text.h"
#include "base/TextTrim.h"
#include "core/detect/MathEvaluator.h"
#include "core/detect/TextDetector.h"

namespace lexora {

std::string formatPanelNumber(double value) { return MathEvaluator::format(value, false, "ru_RU"); }

std::optional<Calculation> Calculation::fromQuery(std::string_view query)
{
    std::string_view text = base::trimmed(query);
    // One trailing "=" is dropped, so "2+2 =" is stored as "2+2" and items can add its own " = ".
    // A lone "=" leaves nothing and gives no calculation.
    if (text.ends_with('=')) {
        text.remove_suffix(1);
        text = base::trimmedSpaces(text);
    }
    if (text.empty() || !TextDetector::looksLikeMath(text))
        return std::nullopt;
    auto value = MathEvaluator::evaluate(text);
    if (!value)
        return std::nullopt;
    return Calculation{std::string(text), *value};
}

std::vector<PanelItem> Calculation::items() const
{
    using Variant = PanelItemID::CalculatorVariant;
    std::string result = formatPanelNumber(value);
    std::string full = expression + " = " + result;
    auto row = [](Variant variant, std::string title, const char* subtitle, const char* icon) {
        // Copied before title is moved into the item, which needs the text twice.
        std::string copied = title;
        return PanelItem{PanelItemID::calculator(variant), PanelItem::Section::calculator, std::move(title),
            subtitle, icon, PanelItem::Kind::copy(std::move(copied)), std::nullopt};
    };
    return {row(Variant::full, full, "Скопировать выражение с результатом", "function"),
        row(Variant::result, result, "Скопировать результат", "equal.circle"),
        row(Variant::expression, expression, "Скопировать выражение", "plus.forwardslash.minus")};
}

} // namespace lexora
