#pragma once

#include "core/layout/KeyLayout.h"
#include "core/layout/LayoutDetector.h"

#include <string>
#include <vector>

namespace lexora {

// The detector's extra dictionary as the switcher consults it for a layout pair. The extra
// dictionary (the system spell checker) knows rare forms that the language models leave out on
// purpose: "еру" is a Russian form and also what "the" types on a Russian keyboard. A form only
// it knows does not count as a word when, key for key, it types a far more frequent word of the
// other layout of the pair, the same rule the model generator applies to its dictionaries. Nor
// does a hyphenated compound with a part its language's model does not know: the spell checker
// accepts a compound part by part, and "bp-pf" (what «из-за» types on an English keyboard) passes
// as two abbreviations.
class PairedDictionary {
public:
    // A form the models lack counts as the generator's least frequent class (8); its twin must be
    // strong evidence (12) and at least 7 classes above it.
    static constexpr int kFarMoreFrequentTwin = 15;

    PairedDictionary(LayoutDetector::ExtraDictionary dictionary, std::vector<KeyLayout> pair,
        LayoutDetector::ModelSource models = LayoutDetector::sharedModels());

    bool operator()(const std::string& word, const std::string& language) const;
    // Whether the word, typed in the pair's layout of `language`, types a far more frequent word
    // in another layout of the pair.
    bool hasFrequentTwin(const std::string& word, const std::string& language) const;
    // Whether the word is a hyphenated compound with a part the language's model does not know.
    bool hasUnknownPart(const std::string& word, const std::string& language) const;

private:
    LayoutDetector::ExtraDictionary dictionary_;
    std::vector<KeyLayout> pair_;
    LayoutDetector::ModelSource models_;
};

} // namespace lexora
