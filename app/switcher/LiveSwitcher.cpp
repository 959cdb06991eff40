#include "app/switcher/LiveSwitcher.h"

#include "app/switcher/SwitcherTap.h"
#include "app/switcher/SystemSpellChecker.h"

namespace lexora {

LiveSwitcher::LiveSwitcher(SwitcherModule& module, Services services)
    : owner_(module)
    , services_(std::move(services))
    , engine_(*this, std::move(services_.tap), services_.desktop)
{
    engine_.fixes.undoLast = [this](bool learn) { return undoLast(learn); };
}

LiveSwitcher::~LiveSwitcher() = default;

const LayoutFixer& LiveSwitcher::makeFixer()
{
    std::vector<std::string> keywords
        = services_.snippetKeywords ? services_.snippetKeywords() : std::vector<std::string>();
    if (engine_.cachedFixer && keywords == engine_.cachedSnippetKeywords)
        return *engine_.cachedFixer;

    std::vector<KeyLayout> layouts = services_.layouts ? services_.layouts() : std::vector<KeyLayout>();
    const SwitcherSettings& s = owner_.settings();
    // A snippet keyword is never converted; the stored rules stay as they are.
    LayoutRules rules = owner_.rules();
    rules.neverWords.insert(rules.neverWords.end(), keywords.begin(), keywords.end());
    LayoutDetector::ExtraDictionary dictionary;
    if (s.useSystemSpellChecker)
        dictionary = [](const std::string& word, const std::string& language) {
            return SystemSpellChecker::isWord(word, language);
        };
    LayoutDetector detector(s.sensitivity, s.minWordLength, std::move(rules), LayoutDetector::sharedModels(),
        std::move(dictionary));
    std::vector<KeyLayout> pair = owner_.pair(layouts);
    engine_.cachedFixer.emplace(std::move(detector), std::move(layouts), std::move(pair));
    engine_.cachedSnippetKeywords = std::move(keywords);
    return *engine_.cachedFixer;
}

// Retyping a fix is not wired yet: a press or an undo is refused quietly.
void LiveSwitcher::manualConvert(ManualScope) { }
bool LiveSwitcher::undoLast(bool) { return false; }

} // namespace lexora
