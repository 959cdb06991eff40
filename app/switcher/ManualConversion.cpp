/*
 * Decides what a press of the convert hotkey does and starts it. manualConvert() runs its checks
 * in order and ends with the press ignored or refused, the warned word converted, a step on from
 * the last correction, or a new fix through the runner. convert() then picks the text: selection,
 * typed buffer, text before the caret or clipboard, with the typed buffer ahead of the selection
 * in a terminal. Whichever path is taken has to call done, the signal to the runner that the fix
 * is over.
 */
#include "app/switcher/ManualConversion.h"

#include "app/switcher/FixRunner.h"
#include "app/switcher/SelectionConversion.h"
#include "app/switcher/SwitcherEngine.h"
#include "app/textio/Clipboard.h"
#include "app/textio/FocusedText.h"
#include "app/textio/SecureInput.h"
#include "base/MainLoop.h"

namespace lexora {

ManualConversion::Services ManualConversion::defaultServices()
{
    Services services;
    services.focusedText = [] { return FocusedText::current(FocusedText::kPanelTimeout); };
    services.secureInputOn = [] { return SecureInput::isOn(); };
    return services;
}

ManualConversion::ManualConversion(
    SwitcherEngine& engine, FixRunner& runner, SelectionConversion& selection, Services services)
    : engine_(engine)
    , runner_(runner)
    , selection_(selection)
    , services_(std::move(services))
{
}

void ManualConversion::manualConvert(ManualScope scope)
{
    // One conversion at a time, and none while keys wait for a decision or a replay.
    if (runner_.working())
        return;
    if (!engine_.gate().read([](const TapGate::State& state) { return state.hold.isQuiet(); }))
        return;
    const auto now = base::mainLoop().now();
    // The bound is inclusive: a press 250 ms after the last fix ended is dropped, one at 251 ms
    // goes on.
    if (auto end = runner_.lastEnd(); end && now - *end <= kAfterFix)
        return;
    if (engine_.owner().secureInputOwner() || (services_.secureInputOn && services_.secureInputOn()))
        return runner_.refuse(kSecureInput);
    if (engine_.owner().rules().mode(engine_.frontApplication()) == AppSwitchMode::off)
        return runner_.refuse(kAppOff);
    // A warning on show takes the press before any repeat or new conversion; with no
    // convertWarning set the press does nothing.
    if (engine_.warning()) {
        if (services_.convertWarning)
            services_.convertWarning();
        return;
    }
    // Keys typed since the correction, or 10 s gone by, make the press a new conversion instead of
    // a repeat.
    if (const auto& last = engine_.lastCorrection();
        last && !engine_.typedSinceCorrection() && now - last->time < kRepeatWindow)
        return repeatCorrection(*last);
    runner_.run([this, scope](Done done) { convert(scope, std::move(done)); });
}

void ManualConversion::convert(ManualScope scope, Done done)
{
    std::optional<FocusedText> focused = services_.focusedText();
    // The password check comes before any of the field's text is asked for.
    if (focused && focused->isSecure()) {
        runner_.refuse(kPasswordField);
        return done();
    }
    // A terminal's screen holds its programs' output and prompts: the text before its caret is
    // only what was typed there since the last Return or click, and a selection made before that
    // typing is passed over, as in the xterm family.
    const bool terminal = Clipboard::frontExchange() != Clipboard::Exchange::shortcuts;
    // Returns false with done uncalled when nothing is selected, so the caller can try the next
    // source; true means done has been handed to convertSelection().
    auto convertSelected = [&] {
        auto selected = focused ? focused->selectedText() : std::nullopt;
        if (!selected || selected->empty())
            return false;
        selection_.convertSelection(*selected, [done](bool) { done(); });
        return true;
    };
    if (!terminal && convertSelected())
        return;
    if (!engine_.buffer().isEmpty()) {
        auto plan = runner_.makeFixer().manualPlan(engine_.buffer(), scope, std::nullopt);
        if (!plan) {
            runner_.refuse(kNothingToFix);
            return done();
        }
        const auto source = engine_.buffer().layoutID(plan->range);
        runner_.replace(
            plan->range, plan->replacement, plan->target, true, [this, plan = *plan, source, done](bool ok) {
                // An interrupted fix ends without a message; one that failed by itself reports
                // changed text.
                if (ok)
                    runner_.remember(plan, source, false);
                else if (!runner_.interrupted())
                    runner_.refuse(FixRunner::kTextChanged);
                done();
            });
        return;
    }
    if (terminal && convertSelected())
        return;
    if (focused && !terminal)
        return convertBeforeCaret(*focused, scope, std::move(done));
    selection_.convertViaClipboard(std::move(done));
}

void ManualConversion::convertBeforeCaret(const FocusedText& focused, ManualScope scope, Done done)
{
    std::optional<std::string> before = focused.textBeforeCaret(kCaretContext);
    if (!before || before->empty())
        return selection_.convertViaClipboard(std::move(done));
    const size_t lineBreak = before->rfind('\n');
    // For "one\ntwo" the break is at 3 and the line is "two"; without a break the whole text is
    // the line.
    const std::string line = lineBreak == std::string::npos ? *before : before->substr(lineBreak + 1);
    const LayoutFixer& fixer = runner_.makeFixer();
    // Built apart from the engine's buffer and adopted once a plan is found, so a failed try
    // leaves that buffer as it was for the clipboard path.
    TypedBuffer typed(SwitcherEngine::kBufferLength);
    for (TypedKey& key : fixer.keysForScreenText(line))
        typed.append(std::move(key));
    // Text the switcher never saw typed has no recent run of its own: only the wrong tail counts.
    auto plan = fixer.manualPlan(
        typed, scope == ManualScope::allRecent ? ManualScope::smartTail : scope, std::nullopt);
    if (!plan)
        return selection_.convertViaClipboard(std::move(done));
    // The plan's range counts keys in typed, so typed has to become the engine's buffer before the
    // range is used on it.
    engine_.adopt(std::move(typed));
    const auto source = engine_.buffer().layoutID(plan->range);
    // Checked against the caret again before erasing: the text was read a moment ago.
    runner_.replace(
        plan->range, plan->replacement, plan->target, true, [this, plan = *plan, source, done](bool ok) {
            if (ok)
                runner_.remember(plan, source, false);
            done();
        });
}

void ManualConversion::repeatCorrection(const LayoutCorrection& correction)
{
    const SwitcherSettings& settings = engine_.owner().settings();
    const LayoutFixer& fixer = runner_.makeFixer();
    if (settings.repeatBehavior == RepeatBehavior::nextLayout) {
        std::optional<KeyLayout> next = fixer.next(correction.target);
        // Say A was converted to B. If the next layout is C, the same keys move on to C; a later
        // press whose next layout is A matches the source and falls through to undoLast(). A
        // correction without a single source layout has no such stop. A buffer too short for the
        // range also leads to the revert.
        if (next && (!correction.sourceLayoutID || next->id() != *correction.sourceLayoutID)
            && engine_.buffer().keys.size() >= correction.range.upperBound) {
            std::vector<TypedKey> converted
                = fixer.convertKeys(engine_.buffer().keysIn(correction.range), *next);
            runner_.run([this, correction, converted = std::move(converted), next = *next](Done done) {
                runner_.replace(correction.range, converted, next, true,
                    [this, correction, converted, next, done](bool ok) {
                        if (ok) {
                            LayoutCorrection moved = correction;
                            const size_t start = correction.range.lowerBound;
                            // A range starting at 4 with 5 converted keys becomes {4, 9}. The
                            // original and the source layout stay those of the first correction,
                            // so a later revert still has the first text.
                            moved.range = {start, start + converted.size()};
                            moved.replacement = converted;
                            moved.target = next;
                            // The repeat window is measured from this time, so it starts again
                            // with each step.
                            moved.time = base::mainLoop().now();
                            engine_.corrected(moved);
                            runner_.feedback(correction.replacementText(), moved.replacementText());
                        }
                        done();
                    });
            });
            return;
        }
    }
    // A revert of a manual correction never teaches the word lists.
    runner_.undoLast(correction.isAuto ? settings.learnFromUndo : false);
}

} // namespace lexora
