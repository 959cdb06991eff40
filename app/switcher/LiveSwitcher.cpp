/*
 * Wires the parts of the running switcher together and keeps the one fixer they decide with. The
 * constructor builds the runner over the engine, then the converting parts over both, and gives
 * the engine callbacks back into them; the destructor clears these before the parts go.
 * makeFixer() builds the fixer on demand and keeps it until the snippet keywords differ, the input
 * sources change or dropFixer() is called.
 */
#include "app/switcher/LiveSwitcher.h"

#include "app/switcher/InputSources.h"
#include "app/switcher/SwitcherTap.h"
#include "app/switcher/SwitcherTyper.h"
#include "app/switcher/SystemSpellChecker.h"

namespace lexora {

// services_ is initialised before engine_, so the tap and desktop come from the member: the
// parameter is already moved from.
LiveSwitcher::LiveSwitcher(SwitcherModule& module, Services services)
    : owner_(module)
    , services_(std::move(services))
    , engine_(module, services_.sources, std::move(services_.tap), services_.desktop)
{
    FixRunner::Services runner = std::move(services_.runner);
    runner.typer = services_.typer.get();
    runner.sources = services_.sources;
    runner.makeFixer = [this]() -> const LayoutFixer& { return makeFixer(); };
    runner_ = std::make_unique<FixRunner>(engine_, std::move(runner));
    // Copied first, because the corrector's services are moved away on the next line and the
    // engine needs this callback too.
    auto hideWarning = services_.corrector.hideWarning;
    corrector_ = std::make_unique<AutoCorrector>(engine_, *runner_, std::move(services_.corrector));
    selection_ = std::make_unique<SelectionConversion>(engine_, *runner_, std::move(services_.selection));
    ManualConversion::Services manual = std::move(services_.manual);
    manual.convertWarning = [this] { corrector_->convertWarning(); };
    manual_ = std::make_unique<ManualConversion>(engine_, *runner_, *selection_, std::move(manual));

    SwitcherEngine::Fixes fixes;
    fixes.autoCorrect = [this] { corrector_->autoCorrect(); };
    fixes.warnIfNeeded = [this] { corrector_->warnIfNeeded(); };
    fixes.undoLast = [this](bool learn, int erased) { return runner_->undoLast(learn, erased); };
    fixes.pointerOnWarning = services_.pointerOnWarning;
    fixes.hideWarning = std::move(hideWarning);
    fixes.interrupt = [this] { runner_->interrupt(); };
    engine_.setFixes(std::move(fixes));
    // New layouts make a new fixer.
    if (services_.sources)
        sourcesChanged_ = services_.sources->subscribe([this] { fixer_.reset(); });
}

LiveSwitcher::~LiveSwitcher()
{
    // The engine's callbacks reach the runner and the corrector: they go first.
    engine_.setFixes({});
}

const LayoutFixer& LiveSwitcher::makeFixer()
{
    std::vector<std::string> keywords
        = services_.snippetKeywords ? services_.snippetKeywords() : std::vector<std::string>();
    // Just the keywords are compared here; changed settings or rules take effect once fixer_ is
    // reset. A returned reference lasts until that reset or the next rebuild.
    if (fixer_ && keywords == fixerKeywords_)
        return *fixer_;

    std::vector<KeyLayout> layouts = services_.layouts ? services_.layouts() : std::vector<KeyLayout>();
    const SwitcherSettings& s = owner_.settings();
    // A snippet keyword is never converted; the stored rules stay as they are.
    LayoutRules rules = owner_.rules();
    rules.neverWords.insert(rules.neverWords.end(), keywords.begin(), keywords.end());
    // The pair is chosen before layouts is moved into the fixer below.
    std::vector<KeyLayout> pair = owner_.pair(layouts);
    LayoutDetector::ExtraDictionary dictionary;
    if (s.useSystemSpellChecker)
        dictionary = SystemSpellChecker::forPair(pair);
    LayoutDetector detector(s.sensitivity, s.minWordLength, std::move(rules), LayoutDetector::sharedModels(),
        std::move(dictionary));
    fixer_.emplace(std::move(detector), std::move(layouts), std::move(pair));
    fixerKeywords_ = std::move(keywords);
    return *fixer_;
}

void LiveSwitcher::manualConvert(ManualScope scope) { manual_->manualConvert(scope); }

bool LiveSwitcher::undoLast(bool learn) { return runner_->undoLast(learn); }

} // namespace lexora
