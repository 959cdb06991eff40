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
class LiveSwitcher final : public SwitcherModule::Engine, private SwitcherEngine::Module {
public:
    struct Services {
        std::unique_ptr<SwitcherTap> tap;
        // The keywords of the enabled snippets, in store order: never converted.
        std::function<std::vector<std::string>()> snippetKeywords;
        // The enabled layouts; the program's come from the input sources.
        std::function<std::vector<KeyLayout>()> layouts;
        SwitcherEngine::Desktop desktop;
        // Erases and types the fixes; required.
        std::unique_ptr<SwitcherTyper> typer;
        // The runner's and the corrector's outside world; unset parts are the program's.
        std::function<void(FixRunner::Services&)> adjustRunner;
        std::function<void(AutoCorrector::Services&)> adjustCorrector;
        std::function<void(SelectionConversion::Services&)> adjustSelection;
        std::function<void(ManualConversion::Services&)> adjustManual;
        // The label of the first convert hotkey, none when none is bound.
        std::function<std::optional<std::string>()> convertHotkey;
        // Whether the mouse is over the visible warning plate.
        std::function<bool()> pointerOnWarning;
    };

    LiveSwitcher(SwitcherModule& module, Services services);
    ~LiveSwitcher() override;

    bool start() override { return engine_.start(); }
    void stop() override { engine_.stop(); }
    void updateGate() override { engine_.updateGate(); }
    void dropFixer() override { engine_.cachedFixer.reset(); }
    const LayoutFixer& makeFixer() override;
    void manualConvert(ManualScope scope) override;
    bool undoLast(bool learn) override;

    SwitcherEngine& engine() { return engine_; }
    FixRunner& runner() { return *runner_; }
    AutoCorrector& corrector() { return *corrector_; }

private:
    // What the engine reads of the module.
    const SwitcherSettings& settings() const override { return owner_.settings(); }
    const LayoutRules& rules() const override { return owner_.rules(); }
    std::optional<std::chrono::system_clock::time_point> pausedUntil() const override
    {
        return owner_.pausedUntil();
    }
    std::optional<std::string> secureInputOwner() const override { return owner_.secureInputOwner(); }
    void updateSecureInput() override { owner_.updateSecureInput(); }
    void reportProblem(const std::string& text) override { owner_.reportProblem(text); }
    void clearLastCorrection() override { owner_.clearLastCorrection(); }
    void recordCorrection(const std::string& from, const std::string& to) override
    {
        owner_.recordCorrection(from, to);
    }
    void noteUndo(const std::string& word) override { owner_.noteUndo(word); }

    SwitcherModule& owner_;
    Services services_;
    SwitcherEngine engine_;
    std::unique_ptr<FixRunner> runner_;
    std::unique_ptr<AutoCorrector> corrector_;
    std::unique_ptr<SelectionConversion> selection_;
    std::unique_ptr<ManualConversion> manual_;
};

} // namespace lexora
