/*
 * Declares a value that turns what was typed in one keyboard layout into what another layout
 * gives. Buffer methods yield a ConversionPlan, which names a key range and its replacement; text
 * methods yield a TextConversion, which names both layouts and has no range. The methods are const
 * and work from the three public fields, so changing a field changes later answers.
 */
#pragma once

#include "core/layout/KeyLayout.h"
#include "core/layout/LayoutDetector.h"
#include "core/layout/SwitcherSettings.h"
#include "core/layout/TypedBuffer.h"
#include "core/layout/TypedKey.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lexora {

// A planned replacement of a range of the typed-key buffer.
struct ConversionPlan {
    KeyRange range;
    // Held by value, so the plan keeps the keys it was made from when the buffer moves on.
    std::vector<TypedKey> original;
    std::vector<TypedKey> replacement;
    KeyLayout target;

    std::string originalText() const;
    std::string replacementText() const;
    bool operator==(const ConversionPlan&) const = default;
};

// Plans fixes over the typed-key buffer and converts selected or recorded text. A value built
// from the detector, the enabled layouts and the auto-correction pair.
class LayoutFixer {
public:
    struct TextConversion {
        std::string text;
        KeyLayout source;
        KeyLayout target;
        bool operator==(const TextConversion&) const = default;
    };

    LayoutFixer(LayoutDetector detector, std::vector<KeyLayout> layouts, std::vector<KeyLayout> pair);

    LayoutDetector detector;
    // The order counts: where no better choice is found, text conversion takes the first suitable
    // layout. When this list is empty, pair stands in for it.
    std::vector<KeyLayout> layouts;
    // Also decides which results allConversions puts first.
    std::vector<KeyLayout> pair;

    std::optional<KeyLayout> layout(const std::optional<std::string>& id) const;
    std::optional<KeyLayout> partner(const std::optional<KeyLayout>& layout) const;
    std::optional<KeyLayout> next(const KeyLayout& after) const;
    LayoutEvaluation convert(std::span<const TypedKey> keys, const KeyLayout& to) const;
    std::vector<TypedKey> convertKeys(std::span<const TypedKey> keys, const KeyLayout& to) const;

    std::optional<ConversionPlan> autoPlan(const TypedBuffer& buffer, bool fixShortWords) const;
    std::optional<ConversionPlan> manualPlan(
        const TypedBuffer& buffer, ManualScope scope, const std::optional<KeyLayout>& target) const;

    // Conversion of text the switcher did not see typed.
    std::vector<TypedKey> keysForScreenText(std::string_view text) const;
    std::optional<TextConversion> convertText(std::string_view text, const std::optional<KeyLayout>& target,
        const std::optional<std::string>& context, const std::optional<KeyLayout>& current) const;
    // Goes by the layout id stored in each key and does not guess from the text.
    std::optional<TextConversion> convertTyped(std::span<const TypedKey> keys) const;
    std::vector<TextConversion> allConversions(std::string_view text) const;

private:
    using WordList = std::vector<std::pair<KeyRange, LayoutEvaluation>>;
    std::optional<ConversionPlan> plan(
        const TypedBuffer& buffer, const WordList& words, const KeyLayout& target) const;
    std::optional<TextConversion> convertPunctuation(std::string_view text,
        const std::optional<KeyLayout>& target, const std::optional<std::string>& context,
        const std::optional<KeyLayout>& current, std::span<const KeyLayout> candidates) const;
    // The span points into layouts or pair, so it must not outlive the fixer or a change to either
    // vector.
    std::span<const KeyLayout> candidateLayouts() const;
};

} // namespace lexora
