/*
 * Converts row identities to stored keys and back. key() writes a prefix plus the payload, a bare
 * word, or dynamic text unchanged; the string constructor tests the prefixes and then the words.
 * Both directions use the same constants and word table, so a change there reaches both. UUIDs are
 * normalised in the factories and in parsing, so either route gives equal ids for one UUID.
 */
#include "core/panel/PanelItemID.h"

#include "base/Json.h"
#include "base/RawValue.h"

namespace lexora {

namespace {

struct FixedWord {
    PanelItemID::Case kind;
    std::string_view word;
};

// Parsing and key() both read this table. A new case without a payload needs a row here: otherwise
// its key would be the empty text, which reads back as a dynamic id.
constexpr std::array<FixedWord, 6> kFixedWords = {{
    {PanelItemID::Case::stats, "stats"},
    {PanelItemID::Case::appendToClipboard, "append"},
    {PanelItemID::Case::pastePlain, "plain"},
    {PanelItemID::Case::emoji, "emoji"},
    {PanelItemID::Case::lastResult, "last"},
    {PanelItemID::Case::freeCommand, "free"},
}};

// Keys already stored depend on these prefixes: after a change to "ai.", say, the old keys would
// load as dynamic ids.
constexpr std::string_view kAIPrefix = "ai.";
constexpr std::string_view kSnippetPrefix = "snip.";
constexpr std::string_view kTransformPrefix = "tr.";
constexpr std::string_view kCalculationPrefix = "calc:";
constexpr std::string_view kCalculatorPrefix = "calc.";

std::string upperUUID(std::string_view uuid)
{
    // Text that is no UUID is kept unchanged, not refused; its key, such as "ai.x", then reads
    // back as dynamic.
    return base::normalizedUUID(uuid).value_or(std::string(uuid));
}

} // namespace

std::string_view rawValue(PanelItemID::CalculatorVariant variant)
{
    switch (variant) {
    case PanelItemID::CalculatorVariant::full:
        return "full";
    case PanelItemID::CalculatorVariant::result:
        return "result";
    case PanelItemID::CalculatorVariant::expression:
        return "expression";
    }
    return "full";
}

std::optional<PanelItemID::CalculatorVariant> calculatorVariantFromRaw(std::string_view raw)
{
    return base::caseWithRawValue(PanelItemID::allCalculatorVariants, raw);
}

PanelItemID PanelItemID::aiAction(std::string_view uuid)
{
    return PanelItemID(Case::aiAction, upperUUID(uuid));
}
PanelItemID PanelItemID::snippet(std::string_view uuid)
{
    return PanelItemID(Case::snippet, upperUUID(uuid));
}
PanelItemID PanelItemID::transform(std::string name) { return PanelItemID(Case::transform, std::move(name)); }
PanelItemID PanelItemID::calculation(std::string expression)
{
    return PanelItemID(Case::calculation, std::move(expression));
}
PanelItemID PanelItemID::calculator(CalculatorVariant variant)
{
    return PanelItemID(Case::calculator, {}, variant);
}
PanelItemID PanelItemID::dynamic(std::string text) { return PanelItemID(Case::dynamic, std::move(text)); }

// The rules are tried in this order; the first that applies decides.
PanelItemID::PanelItemID(std::string_view key)
    : PanelItemID(Case::dynamic, std::string(key))
{
    // The id already holds the entire key as dynamic, and a matching rule replaces it. A prefix
    // with a malformed UUID falls through: "ai.x" meets no later rule and stays dynamic.
    if (key.starts_with(kAIPrefix)) {
        if (auto uuid = base::normalizedUUID(key.substr(kAIPrefix.size()))) {
            *this = PanelItemID(Case::aiAction, *uuid);
            return;
        }
    }
    if (key.starts_with(kSnippetPrefix)) {
        if (auto uuid = base::normalizedUUID(key.substr(kSnippetPrefix.size()))) {
            *this = PanelItemID(Case::snippet, *uuid);
            return;
        }
    }
    // A bare "tr." names no transform and stays dynamic, whereas a bare "calc:" below becomes a
    // calculation with an empty expression.
    if (key.starts_with(kTransformPrefix) && key.size() > kTransformPrefix.size()) {
        *this = PanelItemID(Case::transform, std::string(key.substr(kTransformPrefix.size())));
        return;
    }
    // The fifth character separates the two forms: "calc:2+2" is the expression 2+2, "calc.full" a
    // calculator row, and "calc.x" stays dynamic.
    if (key.starts_with(kCalculationPrefix)) {
        *this = PanelItemID(Case::calculation, std::string(key.substr(kCalculationPrefix.size())));
        return;
    }
    if (key.starts_with(kCalculatorPrefix)) {
        if (auto variant = calculatorVariantFromRaw(key.substr(kCalculatorPrefix.size()))) {
            *this = PanelItemID(Case::calculator, {}, *variant);
            return;
        }
    }
    // The whole key must match: "stats" is found, "stats2" stays dynamic.
    for (const FixedWord& fixed : kFixedWords)
        if (key == fixed.word) {
            *this = PanelItemID(fixed.kind);
            return;
        }
}

std::optional<PanelItemID::CalculatorVariant> PanelItemID::variant() const
{
    if (case_ != Case::calculator)
        return std::nullopt;
    return variant_;
}

std::string PanelItemID::key() const
{
    switch (case_) {
    case Case::aiAction:
        return std::string(kAIPrefix) + text_;
    case Case::snippet:
        return std::string(kSnippetPrefix) + text_;
    case Case::transform:
        return std::string(kTransformPrefix) + text_;
    case Case::calculation:
        return std::string(kCalculationPrefix) + text_;
    case Case::calculator:
        return std::string(kCalculatorPrefix) + std::string(rawValue(variant_));
    case Case::dynamic:
        return text_;
    default:
        break;
    }
    for (const FixedWord& fixed : kFixedWords)
        if (fixed.kind == case_)
            return std::string(fixed.word);
    return text_;
}

bool PanelItemID::isPinnable() const
{
    switch (case_) {
    case Case::aiAction:
    case Case::snippet:
    case Case::transform:
    case Case::stats:
    case Case::appendToClipboard:
    case Case::pastePlain:
    case Case::emoji:
        return true;
    default:
        return false;
    }
}

// A calculation can be remembered though not pinned; calculator rows, dynamic ids, lastResult and
// freeCommand can be neither.
bool PanelItemID::isRememberable() const { return isPinnable() || case_ == Case::calculation; }

} // namespace lexora
