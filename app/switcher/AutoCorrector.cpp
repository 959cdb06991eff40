/*
 * Turns a wrong-layout word in the engine's buffer into a replacement, either automatically or
 * after a warning the user accepts. `autoCorrect` and `convertWarning` each compute a plan and
 * hand it to `runPlan`, which does the replacement through the runner. `warnIfNeeded` opens a
 * warning in the engine, and `showWarningHint` displays it through the injected services, whose
 * callbacks lead back to converting or dismissing.
 */
#include "app/switcher/AutoCorrector.h"

#include "app/switcher/FixRunner.h"
#include "app/switcher/SwitcherEngine.h"
#include "app/switcher/SwitcherHUD.h"
#include "app/switcher/SwitcherSounds.h"
#include "base/MainLoop.h"

namespace lexora {

AutoCorrector::Services AutoCorrector::defaultServices(
    std::function<std::optional<std::string>()> convertHotkey)
{
    Services services;
    services.showWarning = [](const LayoutWarning::Preview& preview, const std::optional<std::string>& hotkey,
                               std::function<void()> onConvert, std::function<void()> onDismiss) {
        SwitcherHUD::showWarning(preview, hotkey, std::move(onConvert), std::move(onDismiss));
    };
    services.hideWarning = [] { SwitcherHUD::hideWarning(); };
    services.convertHotkey = std::move(convertHotkey);
    return services;
}

AutoCorrector::AutoCorrector(SwitcherEngine& engine, FixRunner& runner, Services services)
    : engine_(engine)
    , runner_(runner)
    , services_(std::move(services))
{
}

AutoCorrector::~AutoCorrector() { *alive_ = false; }

void AutoCorrector::autoCorrect()
{
    const LayoutFixer& fixer = runner_.makeFixer();
    auto plan = fixer.autoPlan(engine_.buffer(), engine_.owner().settings().fixShortWords);
    if (!plan)
        return;
    // A fix still typing keeps this word as it is: a second one would mix their keys.
    runPlan(*plan, true);
}

void AutoCorrector::runPlan(const ConversionPlan& plan, bool isAuto)
{
    // Read before the run starts, because the replacement may change the buffer by the time the
    // result is recorded.
    const auto sourceID = engine_.buffer().layoutID(plan.range);
    // `done` travels into the replacement's callback and is called on success and failure alike,
    // so the run ends only after the outcome is handled.
    runner_.run([this, plan, sourceID, isAuto](FixRunner::Done done) {
        runner_.replace(
            plan.range, plan.replacement, plan.target, true, [this, plan, sourceID, isAuto, done](bool ok) {
                if (ok)
                    runner_.remember(plan, sourceID, isAuto);
                else if (!isAuto) // a failed automatic fix is silent
                    runner_.refuse(FixRunner::kTextChanged);
                done();
            });
    });
}

void AutoCorrector::warnIfNeeded()
{
    if (engine_.warningDismissed())
        return;
    // A warning that is already open only has its hint updated; it is not opened again and makes
    // no second sound.
    if (engine_.warning())
        return showWarningHint();
    auto warning = LayoutWarning::open(
        engine_.buffer(), runner_.makeFixer(), engine_.owner().settings().fixShortWords);
    if (!warning)
        return;
    // Must precede the hint, which reads the warning back from the engine.
    engine_.openWarning(std::move(*warning));
    if (engine_.owner().settings().warnSound)
        playWarningSound();
    showWarningHint();
}

void AutoCorrector::playWarningSound()
{
    SwitcherSounds::play(SwitcherSounds::Sound::correction);
    std::weak_ptr<bool> alive = alive_;
    // The same sound plays again after `kWarningTickGap`, unless the corrector is gone by then.
    secondTick_ = base::mainLoop().postAfter(kWarningTickGap, [alive] {
        if (!alive.expired())
            SwitcherSounds::play(SwitcherSounds::Sound::correction);
    });
}

void AutoCorrector::showWarningHint()
{
    if (!engine_.owner().settings().warnShowsHint)
        return;
    std::optional<ConversionPlan> plan;
    // The plan is recomputed from the present buffer on each call, so the hint follows further
    // typing and is hidden once no plan results.
    if (engine_.warning())
        plan = engine_.warning()->plan(engine_.buffer(), runner_.makeFixer());
    if (!plan) {
        if (services_.hideWarning)
            services_.hideWarning();
        return;
    }
    if (!services_.showWarning)
        return;
    // The hint may outlive this object, so both callbacks check the weak pointer before touching
    // `this`.
    std::weak_ptr<bool> alive = alive_;
    services_.showWarning(
        LayoutWarning::preview(*plan), services_.convertHotkey ? services_.convertHotkey() : std::nullopt,
        [this, alive] {
            if (!alive.expired())
                convertWarning();
        },
        [this, alive] {
            if (!alive.expired())
                engine_.dismissWarning();
        });
}

void AutoCorrector::convertWarning()
{
    // While another fix is running the warning stays open and its hint is shown again, so the user
    // can retry.
    if (runner_.working()) {
        runner_.refuse(FixRunner::kBusy);
        if (engine_.owner().settings().warnShowsHint)
            showWarningHint();
        return;
    }
    if (!engine_.warning())
        return engine_.clearWarning();
    // The plan is taken before the warning it comes from is cleared.
    auto plan = engine_.warning()->plan(engine_.buffer(), runner_.makeFixer());
    engine_.clearWarning();
    if (!plan)
        return;
    // Passed as not automatic, so a failed replacement is reported to the user.
    runPlan(*plan, false);
}

} // namespace lexora
