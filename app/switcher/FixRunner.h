#pragma once

#include "core/layout/KeyLayout.h"
#include "core/layout/LayoutFixer.h"
#include "core/layout/SwitcherSettings.h"
#include "core/layout/TypedBuffer.h"
#include "core/layout/TypedKey.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace base {
class Timer;
}

namespace lexora {

class FocusedText;
class InputSources;
class SwitcherEngine;
class SwitcherTyper;

// Carries out the switcher's fixes over the engine's state: one fix at a time, keys held while it
// types, a watchdog that lets held keys go after 0.7 s, erasing and retyping a range of the typed
// buffer after checking the text at the caret, remembering the fix for undo, and the sound and
// notice after it. A fix's keys go to the window it began in. A click or an application switch
// during a fix drops it while it has typed nothing; once it erased, it completes. Either way the
// word context goes when it ends. Main thread.
class FixRunner {
public:
    static constexpr auto kWatchdog = std::chrono::milliseconds(700);
    // A field that has not shown the last keys yet is read again this often, this long at most.
    static constexpr auto kFieldPoll = std::chrono::milliseconds(2);
    static constexpr auto kFieldCatchUp = std::chrono::milliseconds(250);
    // The fix waits this long at most for keys played again to reach the application.
    static constexpr auto kReplaysWait = std::chrono::milliseconds(300);
    static constexpr auto kReplaysPoll = std::chrono::milliseconds(1);
    static constexpr const char* kNothingToUndo = "Нечего отменять";
    static constexpr const char* kBusy = "Подожди, идёт исправление";
    static constexpr const char* kTextChanged = "Текст у курсора изменился — не трогаю";
    static constexpr const char* kMismatchNote
        = "Lexora switcher: text before caret differs from typed buffer, skipping";

    // A fix's work: runs on the main thread and calls `done` once, whatever happened.
    using Done = std::function<void()>;
    using Work = std::function<void(Done done)>;

    struct Services {
        // Erases and types; without one every replacement fails.
        SwitcherTyper* typer = nullptr;
        // Selects the target layout and finds the one to undo into; none: neither.
        InputSources* sources = nullptr;
        // The focused text element; none when nothing readable has the focus.
        std::function<std::optional<FocusedText>()> focusedText;
        // Pastes through the clipboard, then calls `done`.
        std::function<void(const std::string& text, Done done)> paste;
        std::function<void(const std::string& text)> showNotice;
        // The fixer for the current settings, rules, snippets and layouts.
        std::function<const LayoutFixer&()> makeFixer;
    };
    // The program's: the accessibility interface, the clipboard, the notices at the caret. The
    // typer, the sources and the fixer are the switcher's own.
    static Services defaultServices();

    FixRunner(SwitcherEngine& engine, Services services);
    ~FixRunner();
    FixRunner(const FixRunner&) = delete;
    FixRunner& operator=(const FixRunner&) = delete;

    // Starts one fix; false, and nothing runs, while another fix works. `patience`: how much longer
    // than a fix the work may keep the user's keys (it waits on another program).
    bool run(Work work, std::chrono::milliseconds patience = std::chrono::milliseconds(0));
    // Erases the keys of `range` and everything typed after it, then types `with` and that tail
    // again (in `target` when given). `done` gets whether the text was retyped and the buffer
    // updated. `erased`: characters at the end the application has erased already.
    void replace(KeyRange range, std::vector<TypedKey> with, std::optional<KeyLayout> target, bool verify,
        std::function<void(bool)> done, int erased = 0);
    // Records a fix for undo, the menu and the feedback.
    void remember(const ConversionPlan& plan, const std::optional<std::string>& sourceID, bool isAuto);
    // Starts undoing the last correction; false (with the refusal) when there is nothing to undo.
    bool undoLast(bool learn, int erased = 0);
    // The correction sound and the notice "from → to", as the settings allow.
    void feedback(const std::string& from, const std::string& to);
    // The refusal sound, always; the text as a notice when the settings show notices.
    void refuse(const std::string& text);
    // How the front application gets its text: keys, Unicode or the clipboard.
    ReplaceMethod resolvedMethod() const;
    const LayoutFixer& makeFixer() { return services_.makeFixer(); }

    // Building blocks of a fix, for conversions that replace a selection.
    // Selects the target's input source when the settings switch it; the result is not checked.
    void selectLayout(const std::optional<KeyLayout>& target, Done done);
    // Types `text` by the resolved method (in `target` when given).
    void type(const std::string& text, const std::optional<KeyLayout>& target, Done done);
    SwitcherTyper& typer() { return *services_.typer; }

    // The running work took a step: its watchdog and the keys' deadline count from now, as from
    // its start.
    void goesOn();
    // A click or an application switch while a fix works: a fix that has typed nothing yet is
    // dropped, one that has completes; the word context goes when it ends.
    void interrupt();
    // The running fix was interrupted.
    bool interrupted() const { return interrupted_; }
    // A fix is running.
    bool working() const { return working_; }
    // When the last fix ended; none before the first.
    std::optional<std::chrono::steady_clock::time_point> lastEnd() const { return lastEnd_; }

private:
    struct Replacement;
    void finish(int token);
    void armWatchdog();
    void watchdog(int token);
    // Checks the field, then erases and retypes.
    void check(const std::shared_ptr<Replacement>& job);
    // Runs `fn` after `delay` on the main loop, while the runner exists.
    void after(std::chrono::milliseconds delay, Done fn);
    // Waits until the keys played again have reached the application, at most until `until`.
    void whenReplaysLanded(std::chrono::steady_clock::time_point until, Done done);

    SwitcherEngine& engine_;
    Services services_;
    bool working_ = false;
    bool interrupted_ = false;
    // The fix met a changed text or focus: the word context goes when it ends.
    bool resetPending_ = false;
    int workToken_ = 0;
    std::chrono::milliseconds patience_{0};
    bool watchdogFired_ = false;
    std::optional<std::chrono::steady_clock::time_point> lastEnd_;
    std::unique_ptr<base::Timer> watchdog_;
    std::unique_ptr<base::Timer> pause_;
    std::unique_ptr<base::Timer> firedPause_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lexora
