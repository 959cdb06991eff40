#pragma once

#include "core/layout/LayoutWarning.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace base {
class Timer;
}

namespace lexora {

class FixRunner;
class SwitcherEngine;

// What the switcher does at the end of a word typed in the wrong layout: fixes it at once, or
// warns with a double tick and a plate at the caret that converts everything typed since on a
// click or the convert hotkey. Main thread.
class AutoCorrector {
public:
    static constexpr auto kWarningTickGap = std::chrono::milliseconds(110);

    struct Services {
        std::function<void(const LayoutWarning::Preview& preview, const std::optional<std::string>& hotkey,
            std::function<void()> onConvert, std::function<void()> onDismiss)>
            showWarning;
        std::function<void()> hideWarning;
        // The label of the first convert hotkey; none when none is bound.
        std::function<std::optional<std::string>()> convertHotkey;
    };
    // The program's warning plate; `convertHotkey` names the hotkey on it.
    static Services defaultServices(std::function<std::optional<std::string>()> convertHotkey);

    AutoCorrector(SwitcherEngine& engine, FixRunner& runner, Services services);
    ~AutoCorrector();
    AutoCorrector(const AutoCorrector&) = delete;
    AutoCorrector& operator=(const AutoCorrector&) = delete;

    // Plans and starts the fix of the word just finished; silent when there is none or it fails.
    void autoCorrect();
    // Opens the warning for the word just finished, or grows the open one's plate.
    void warnIfNeeded();
    // Shows the plate for the open warning, or hides it.
    void showWarningHint();
    // Converts everything typed since the warned word.
    void convertWarning();

private:
    // Retypes the plan's range as one fix and remembers it when it worked.
    void runPlan(const ConversionPlan& plan, bool isAuto);
    void playWarningSound();

    SwitcherEngine& engine_;
    FixRunner& runner_;
    Services services_;
    std::unique_ptr<base::Timer> secondTick_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lexora
