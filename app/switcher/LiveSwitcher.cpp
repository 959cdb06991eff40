#include "app/switcher/LiveSwitcher.h"

#include "app/switcher/SwitcherTap.h"
#include "app/switcher/SwitcherTyper.h"
#include "app/switcher/SystemSpellChecker.h"

namespace lexora {

LiveSwitcher::LiveSwitcher(SwitcherModule& module, Services services)
    : owner_(module)
    , services_(std::move(services))
    , engine_(*this, std::move(services_.tap), services_.desktop)
{
    auto runner = FixRunner::defaultServices(
        services_.typer.get(), [this]() -> const LayoutFixer& { return makeFixer(); });
    if (services_.adjustRunner)
        services_.adjustRunner(runner);
    runner_ = std::make_unique<FixRunner>(engine_, std::move(runner));
    auto corrector = AutoCorrector::defaultServices(services_.convertHotkey);
    if (services_.adjustCorrector)
        services_.adjustCorrector(corrector);
    auto hideWarning = corrector.hideWarning;
    corrector_ = std::make_unique<AutoCorrector>(engine_, *runner_, std::move(corrector));
    auto selection = SelectionConversion::defaultServices();
    if (services_.adjustSelection)
        services_.adjustSelection(selection);
    selection_ = std::make_unique<SelectionConversion>(engine_, *runner_, std::move(selection));
    auto manual = ManualConversion::defaultServices([this] { corrector_->convertWarning(); });
    if (services_.adjustManual)
        services_.adjustManual(manual);
    manual_ = std::make_unique<ManualConversion>(engine_, *runner_, *selection_, std::move(manual));

    SwitcherEngine::Fixes& fixes = engine_.fixes;
    fixes.autoCorrect = [this] { corrector_->autoCorrect(); };
    fixes.warnIfNeeded = [this] { corrector_->warnIfNeeded(); };
    fixes.undoLast = [this](bool learn, int erased) { return runner_->undoLast(learn, erased); };
    fixes.pointerOnWarning = services_.pointerOnWarning;
    fixes.hideWarning = std::move(hideWarning);
    fixes.interrupt = [this] { runner_->interrupt(); };
}

LiveSwitcher::~LiveSwitcher()
{
    // The engine's callbacks reach the runner and the corrector: they go first.
    engine_.fixes = {};
}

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

void LiveSwitcher::manualConvert(ManualScope scope) { manual_->manualConvert(scope); }

bool LiveSwitcher::undoLast(bool learn) { return runner_->undoLast(learn); }

} // namespace lexora
