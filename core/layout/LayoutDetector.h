#pragma once

#include "core/layout/KeyLayout.h"
#include "core/layout/LanguageModel.h"
#include "core/layout/LayoutRules.h"
#include "core/layout/SwitcherSettings.h"
#include "core/layout/TypedKey.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lexora {

// One word rendered in one layout, with the signals the detector judges it by.
struct LayoutEvaluation {
    KeyLayout layout;
    std::string text;
    std::string core;
    bool isValid = false;
    std::optional<int> frequency;
    double naturalness = 0;

    bool inDictionary() const { return frequency.has_value(); }
    // Ranks renderings: −100 for an invalid word, else the clamped naturalness plus a bonus for a
    // dictionary word that grows with its frequency class.
    double score() const;
    bool operator==(const LayoutEvaluation& other) const;
};

struct LayoutDecision {
    enum class Verdict { keep, convert, tooShort };

    Verdict verdict = Verdict::keep;
    std::optional<LayoutEvaluation> target;

    static LayoutDecision keep() { return {}; }
    bool operator==(const LayoutDecision&) const = default;
};

// Decides whether the keys of one typed word read better in another layout. A value: keeps
// nothing between calls.
class LayoutDetector {
public:
    using ModelSource
        = std::function<std::shared_ptr<const LanguageModel>(const std::optional<std::string>&)>;
    using ExtraDictionary = std::function<bool(const std::string& word, const std::string& language)>;

    // The shared model cache.
    static ModelSource sharedModels();

    LayoutDetector(SwitcherSensitivity sensitivity, int minLength, LayoutRules rules,
        ModelSource models = sharedModels(), ExtraDictionary extraDictionary = {});

    SwitcherSensitivity sensitivity;
    int minLength;
    ModelSource models;
    ExtraDictionary extraDictionary;

    const LayoutRules& rules() const { return shared_->rules; }
    // Assigning the rules rebuilds the matcher at once.
    void setRules(LayoutRules rules);
    const LayoutRules::Matcher& matcher() const { return shared_->matcher; }

    // The punctuation that may stand at the edges of a real word.
    static const std::unordered_set<std::string>& commonEdgePunctuation();

    LayoutEvaluation evaluate(std::string_view text, const KeyLayout& layout) const;
    static std::string core(std::string_view word);
    static std::string_view coreView(std::string_view word);
    static bool isProtected(std::string_view word);
    // isProtected of the keys' texts, leaving out a trailing run of keys that type punctuation in
    // one of `others`: "this:" typed in Russian reads "ершыЖ", a capital that is no camel case.
    static bool isProtected(std::span<const TypedKey> keys, std::span<const KeyLayout> others);
    std::vector<LayoutEvaluation> candidates(
        std::span<const TypedKey> keys, std::span<const KeyLayout> layouts) const;
    std::optional<LayoutEvaluation> bestConversion(std::span<const TypedKey> keys,
        const std::optional<KeyLayout>& typed, std::span<const KeyLayout> layouts) const;
    LayoutDecision decide(std::span<const TypedKey> keys, const std::optional<KeyLayout>& typed,
        std::span<const KeyLayout> layouts) const;
    bool shouldConvert(const LayoutEvaluation& current, const LayoutEvaluation& best, int letters) const;
    std::optional<LayoutEvaluation> shortWordConversion(
        std::span<const TypedKey> keys, const std::optional<KeyLayout>& typed, const KeyLayout& target) const;

private:
    struct Shared {
        LayoutRules rules;
        LayoutRules::Matcher matcher;
    };
    LayoutEvaluation candidate(std::span<const TypedKey> keys, const KeyLayout& layout) const;
    bool isNeverTyped(std::string_view typed) const;
    // "Ммм", "Ыыы", "Хммм", "Ахх": one letter repeated, or a short word of the typed layout's
    // language with its last letter drawn out.
    bool isDrawnOut(std::string_view typed, const std::optional<KeyLayout>& typedLayout) const;
    // Whether a key typed as a letter types, in `layout`, punctuation that no word carries there:
    // "Хмм" reads "{vv" and "жэк" reads ";'r" on a U.S. keyboard, which nobody types. Quotes may
    // open a word, sentence marks close it ("руддщю" is "hello.") and an apostrophe stands
    // between letters ("вщтэе" is "don't").
    static bool turnsLettersIntoPunctuation(std::span<const TypedKey> keys, const KeyLayout& layout);
    // Copies share the rules until one of them assigns new ones.
    std::shared_ptr<const Shared> shared_;
};

} // namespace lexora
