#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// The identity of a panel row, stable from one opening to the next, and its stored key (the
// lists "panel.pinned" and "panel.recent" hold keys). A plain value.
class PanelItemID {
public:
    enum class Case {
        aiAction, // UUID
        snippet, // UUID
        transform, // a transform's raw name
        calculation, // an expression
        calculator, // CalculatorVariant
        dynamic, // a provider's own text
        stats,
        appendToClipboard,
        pastePlain,
        emoji,
        lastResult,
        freeCommand,
    };

    // The three calculator rows of a search that is an expression.
    enum class CalculatorVariant { full, result, expression };
    static constexpr std::array<CalculatorVariant, 3> allCalculatorVariants
        = {CalculatorVariant::full, CalculatorVariant::result, CalculatorVariant::expression};

    // A UUID is kept in its upper-case form, so that ids compare by value.
    static PanelItemID aiAction(std::string_view uuid);
    static PanelItemID snippet(std::string_view uuid);
    static PanelItemID transform(std::string name);
    static PanelItemID calculation(std::string expression);
    static PanelItemID calculator(CalculatorVariant variant);
    static PanelItemID dynamic(std::string text);
    static PanelItemID stats() { return PanelItemID(Case::stats); }
    static PanelItemID appendToClipboard() { return PanelItemID(Case::appendToClipboard); }
    static PanelItemID pastePlain() { return PanelItemID(Case::pastePlain); }
    static PanelItemID emoji() { return PanelItemID(Case::emoji); }
    static PanelItemID lastResult() { return PanelItemID(Case::lastResult); }
    static PanelItemID freeCommand() { return PanelItemID(Case::freeCommand); }

    // Reads a stored key; never fails: a key of no known form is a dynamic id holding it whole.
    explicit PanelItemID(std::string_view key);

    Case kind() const { return case_; }
    // The payload of aiAction, snippet, transform, calculation and dynamic; "" for the others.
    const std::string& text() const { return text_; }
    // The payload of calculator.
    std::optional<CalculatorVariant> variant() const;

    std::string key() const;
    bool isPinnable() const;
    bool isRememberable() const;

    bool operator==(const PanelItemID&) const = default;

private:
    explicit PanelItemID(Case c, std::string text = {}, CalculatorVariant variant = CalculatorVariant::full)
        : case_(c)
        , text_(std::move(text))
        , variant_(variant)
    {
    }

    Case case_;
    std::string text_;
    CalculatorVariant variant_; // full unless case_ is calculator, so that equality holds
};

// "full", "result", "expression".
std::string_view rawValue(PanelItemID::CalculatorVariant variant);
std::optional<PanelItemID::CalculatorVariant> calculatorVariantFromRaw(std::string_view raw);

} // namespace lexora

template <> struct std::hash<lexora::PanelItemID> {
    size_t operator()(const lexora::PanelItemID& id) const noexcept
    {
        size_t seed = std::hash<std::string>{}(id.text());
        seed ^= static_cast<size_t>(id.kind()) * 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        if (auto variant = id.variant())
            seed ^= static_cast<size_t>(*variant) + 0x5bd1e995 + (seed << 6) + (seed >> 2);
        return seed;
    }
};
