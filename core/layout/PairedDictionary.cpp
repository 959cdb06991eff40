/*
 * Decides whether the extra dictionary may vouch for a word. A call runs two model-based vetoes
 * first, hasFrequentTwin and then hasUnknownPart, and reaches the dictionary only when neither
 * objects. Both vetoes answer false when the models they need are absent, so without models the
 * dictionary alone decides.
 */
#include "core/layout/PairedDictionary.h"

#include "base/Strings.h"
#include "core/layout/LayoutConverter.h"

#include <algorithm>

namespace lexora {

PairedDictionary::PairedDictionary(
    LayoutDetector::ExtraDictionary dictionary, std::vector<KeyLayout> pair, LayoutDetector::ModelSource models)
    : dictionary_(std::move(dictionary))
    , pair_(std::move(pair))
    , models_(std::move(models))
{
}

bool PairedDictionary::operator()(const std::string& word, const std::string& language) const
{
    if (!dictionary_)
        return false;
    // The twin is a model lookup; the dictionary may be a slow spell checker.
    return !hasFrequentTwin(word, language) && !hasUnknownPart(word, language) && dictionary_(word, language);
}

bool PairedDictionary::hasUnknownPart(const std::string& word, const std::string& language) const
{
    if (word.find('-') == std::string::npos || !models_)
        return false;
    auto model = models_(language);
    if (!model)
        return false;
    // Empty parts, as a leading or doubled hyphen can give, are skipped rather than counted as
    // unknown.
    return std::ranges::any_of(base::split(word, "-"),
        [&](std::string_view part) { return !part.empty() && !model->frequencyClass(part); });
}

bool PairedDictionary::hasFrequentTwin(const std::string& word, const std::string& language) const
{
    auto own = std::find_if(
        pair_.begin(), pair_.end(), [&](const KeyLayout& layout) { return layout.language() == language; });
    if (own == pair_.end() || !models_)
        return false;
    std::vector<TypedKey> keys = LayoutConverter::keys(word, *own);
    // A character without a stroke in its own layout cannot be replayed in another one, so no twin
    // is claimed.
    if (std::any_of(keys.begin(), keys.end(), [](const TypedKey& key) { return !key.stroke; }))
        return false;
    for (const KeyLayout& other : pair_) {
        if (other.id() == own->id() || other.language() == language)
            continue;
        auto model = models_(other.language());
        if (!model)
            continue;
        // The same strokes are read in the other layout; class 15 vetoes the word, class 14 does
        // not.
        auto twinClass = model->frequencyClass(LayoutConverter::render(keys, other));
        if (twinClass && *twinClass >= kFarMoreFrequentTwin)
            return true;
    }
    return false;
}

} // namespace lexora
