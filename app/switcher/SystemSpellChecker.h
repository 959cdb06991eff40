#pragma once

#include "core/layout/LayoutDetector.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {
class SpellChecker;
}

namespace lexora {

// The system's spelling dictionaries as an extra dictionary of the layout detector. Main thread
// only: the detector may ask from elsewhere, and then hears "no".
namespace SystemSpellChecker {

// The checker to ask; nullptr answers "no" to everything. The program installs Hunspell.
void install(platform::SpellChecker* checker);
// False for words under 3 characters, off the main thread and while the language's dictionary
// is still loading (its first question starts the load). `language` is a layout's language
// code ("ru"); it is looked up once among the checker's names ("ru_RU").
bool isWord(std::string_view word, const std::string& language);

inline constexpr size_t kMinLetters = 3;

// The detector's extra dictionary for a layout pair: `isWord`, except for forms that type a far
// more frequent word of the pair's other layout (PairedDictionary).
LayoutDetector::ExtraDictionary forPair(
    std::vector<KeyLayout> pair, LayoutDetector::ModelSource models = LayoutDetector::sharedModels());

} // namespace SystemSpellChecker
} // namespace lexora
