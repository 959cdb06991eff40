#pragma once

#include "app/switcher/AutoCorrector.h"
#include "app/switcher/FixRunner.h"
#include "app/switcher/ManualConversion.h"
#include "app/switcher/SelectionConversion.h"
#include "app/switcher/SwitcherEngine.h"
#include "app/switcher/SwitcherModule.h"
#include "app/switcher/SwitcherTyper.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lexora {

class SwitcherTap;

// The running switcher as the module drives it: the engine over its tap, and
// the fixer through which every decision goes, built from the module's settings
// and rules, the enabled layouts and the snippet keywords. Main thread.
class LiveSwitcher final : public SwitcherModule::RunningSwitcher {
public:
    struct Services {
        std::unique_ptr<SwitcherTap> tap;
        // The system's layouts; none leaves keys without their layout and fixes without a switch.
        InputSources* sources = nullptr;
        // The keywords of the enabled snippets, in store order: never converted.
        std::function<std::vector<std::string>()> snippetKeywords;
        // The enabled layouts; the program's come from the input sources.
        std::function<std::vector<KeyLayout>()> layouts;
        SwitcherEngine::Desktop desktop;
        // Erases and types the fixes; required.
        std::unique_ptr<SwitcherTyper> typer;
        // The fixes' outside world; the typer, the sources, the fixer and the warning are
        // filled in here. Unset parts are not used.
        FixRunner::Services runner;
        AutoCorrector::Services corrector;
        SelectionConversion::Services selection;
        ManualConversion::Services manual;
        // Whether the mouse is over the visible warning plate.
        std::function<bool()> pointerOnWarning;
    };

    LiveSwitcher(SwitcherModule& module, Services services);
    ~LiveSwitcher() override;

    bool start() override { return engine_.start(); }
    void stop() override { engine_.stop(); }
    void updateGate() override { engine_.updateGate(); }
    void dropFixer() override { fixer_.reset(); }
    const LayoutFixer& makeFixer() override;
    void manualConvert(ManualScope scope) override;
    bool undoLast(bool learn) override;

    SwitcherEngine& engine() { return engine_; }
    FixRunner& runner() { return *runner_; }
    AutoCorrector& corrector() { return *corrector_; }

private:
    SwitcherModule& owner_;
    Services services_;
    SwitcherEngine engine_;
    std::unique_ptr<FixRunner> runner_;
    std::unique_ptr<AutoCorrector> corrector_;
    std::unique_ptr<SelectionConversion> selection_;
    std::unique_ptr<ManualConversion> manual_;
    std::optional<LayoutFixer> fixer_;
    std::vector<std::string> fixerKeywords_;
    base::Subscription sourcesChanged_;
};

} // namespace lexora
