#pragma once

#include "app/switcher/LayoutCorrection.h"
#include "app/switcher/TapGate.h"
#include "app/switcher/TapMessage.h"
#include "base/MainLoop.h"
#include "base/Observable.h"
#include "core/layout/KeyStroke.h"
#include "core/layout/LayoutFixer.h"
#include "core/layout/LayoutRules.h"
#include "core/layout/LayoutWarning.h"
#include "core/layout/SwitcherSettings.h"
#include "core/layout/TypedBuffer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

class InputSources;
class SwitcherTap;

// The live layout switcher while it is on: receives the tap's messages, keeps the typed keys,
// arms the gate to hold the keys behind a Space until it has decided, and plays held keys again.
// Main thread. The fixes plug into `Fixes` and change the typed state only through the
// operations below; the fix's own life cycle is the runner's.
class SwitcherEngine {
public:
    static constexpr int kBufferLength = 300;
    static constexpr auto kSecureInputPollInterval = std::chrono::seconds(2);
    static constexpr auto kIdleCheckInterval = std::chrono::seconds(5);
    // A second conversion press this soon after a correction, with nothing typed since, repeats
    // it; one this soon after a refused selection tries another layout. The idle check leaves
    // both alone meanwhile.
    static constexpr auto kRepeatWindow = std::chrono::seconds(10);
    static constexpr auto kRetryWindow = std::chrono::seconds(5);

    using Clock = std::chrono::steady_clock;

    // What the engine reads of the module that owns it, and what it reports to it. The owner
    // outlives the engine.
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual const SwitcherSettings& settings() const = 0;
        virtual const LayoutRules& rules() const = 0;
        // Automatic correction is paused until then (wall clock); none when not paused.
        virtual const std::optional<std::chrono::system_clock::time_point>& pausedUntil() const = 0;
        // The application holding secure input at the last poll ("" when unknown); none when off.
        virtual const std::optional<std::string>& secureInputOwner() const = 0;
        // Reads secure input again and recomputes the engine's gate.
        virtual void updateSecureInput() = 0;
        virtual void reportProblem(const std::string& text) = 0;
        // Clears the last-correction text the menu shows.
        virtual void clearLastCorrection() = 0;
        virtual void recordCorrection(const std::string& from, const std::string& to) = 0;
        virtual void noteUndo(const std::string& word) = 0;
    };

    // The word-boundary and fix operations, set by whoever builds them; unset ones do nothing.
    struct Fixes {
        std::function<void()> autoCorrect;
        std::function<void()> warnIfNeeded;
        // Whether an undo was started.
        // `erased`: characters of the fix the application already erased.
        std::function<bool(bool learn, int erased)> undoLast;
        std::function<void()> tapTimedOut;
        // Whether the mouse is over the visible warning plate now.
        std::function<bool()> pointerOnWarning;
        // Hides the warning plate.
        std::function<void()> hideWarning;
        // A click or an application switch while a fix works: the fix stops typing.
        std::function<void()> interrupt;
    };

    // What the engine reads of the desktop.
    struct Desktop {
        // One of our own windows has the keyboard (settings, the panel).
        std::function<bool()> ownWindowActive;
    };

    static constexpr const char* kReplaysLostNote
        = "Lexora switcher: released keystrokes didn't come back through the tap; holding turned off";
    static constexpr const char* kReplaysLostProblem
        = "Задержка нажатий во время исправления отключена: система не вернула придержанные нажатия. "
          "Исправление работает, но при очень быстром наборе буквы могут перемешаться. Выключи и "
          "включи модуль, чтобы попробовать снова.";

    // `sources`: the system's layouts; none leaves the keys without their layout.
    SwitcherEngine(
        Owner& owner, InputSources* sources, std::unique_ptr<SwitcherTap> tap, Desktop desktop = {});
    ~SwitcherEngine();
    SwitcherEngine(const SwitcherEngine&) = delete;
    SwitcherEngine& operator=(const SwitcherEngine&) = delete;

    void setFixes(Fixes fixes) { fixes_ = std::move(fixes); }

    // Watches the front application, secure input and idleness, and starts the tap; whether the
    // tap runs.
    bool start();
    // Stops the tap, plays back what it held and forgets all typed state.
    void stop();
    // Recomputes whether a Space opens a decision (and secure input); after any change of the
    // pause, secure input, settings or rules.
    void updateGate();
    // Forgets the current word context; `history` stays.
    void resetBuffer();
    void clearWarning();

    Owner& owner() const { return owner_; }
    // The keys typed in the current word context, and all typed since the last reset of history.
    const TypedBuffer& buffer() const { return buffer_; }
    const TypedBuffer& history() const { return history_; }
    // Whether `text` ends what was typed before the caret: the word context, or the one the last
    // click dropped while nothing was typed since (a click leaves a terminal's caret in place).
    bool typedJustBefore(std::string_view text) const;
    const std::optional<std::string>& frontApplication() const { return frontApplication_; }
    // The shared state with the tap, to read.
    const TapGate& gate() const { return *gate_; }
    bool canWatchTyping() const;
    bool autoAllowed() const;

    // A fix starts typing: the user's keys wait for it, `patience` longer than for a fix.
    void fixStarted(std::chrono::milliseconds patience = std::chrono::milliseconds(0));
    // The fix took a step: the user's keys wait for it from now as from its start.
    void fixGoesOn();
    // A long fix goes on: the user's keys no longer wait for it.
    void stopHoldingForFix();
    // The fix ended; `forget`: it was interrupted or refused, so the word context goes.
    void fixEnded(bool forget);
    // Whether keys played again are still on their way to the application.
    bool replaysInFlight() const;
    // The window the keys in hand were typed in (see `SwitcherTap::holdFocus`).
    std::optional<uint64_t> holdFocus() const;
    // Runs `fn` behind every key and click the window system sent up to now: a click among
    // them has reached `receive` by then.
    void afterPendingEvents(std::function<void()> fn);
    // Whether the fix leaves the text of this key (a position), still held, to its press after it.
    bool leaveToPressAgain(int64_t keyCode) { return gate_->leaveToPressAgain(keyCode); }

    // The keys of `range` were retyped as `with`.
    void retyped(KeyRange range, const std::vector<TypedKey>& with);
    // The word context is this text, read from the screen.
    void adopt(TypedBuffer typed);
    // After a selection was converted: the word context is `typed` (when given), and a second
    // press reverts `correction`.
    void adoptConverted(const std::vector<TypedKey>& typed, std::optional<LayoutCorrection> correction);

    // The last correction, for undo and for the second press; none after any reset.
    const std::optional<LayoutCorrection>& lastCorrection() const { return lastCorrection_; }
    // Whether anything was typed since the last correction.
    bool typedSinceCorrection() const { return keysSinceCorrection_ != 0; }
    void corrected(LayoutCorrection correction);
    // The next Backspace undoes the last correction instead of deleting.
    void armUndo(bool armed);
    // The last correction, forgotten for its undo; none when there is none.
    std::optional<LayoutCorrection> takeCorrection();

    // A refused selection: the same text again soon is tried in another layout.
    void refused(std::string text);
    void forgetRefusal() { lastRefusal_.reset(); }
    bool refusedRecently(const std::string& text) const;

    // The open warning of words typed in the wrong layout; dismissed, none opens until the next reset.
    const std::optional<LayoutWarning>& warning() const { return warning_; }
    bool warningDismissed() const { return warningDismissed_; }
    void openWarning(LayoutWarning warning);
    void dismissWarning();

private:
    void receive(const TapMessage& message);
    void keyDown(const TapKey& key);
    void forgetIfIdle();
    void activated();
    void interruptFix();
    // Plays held keys again as replays.
    void post(const std::vector<TapGate::HeldKey>& keys);
    // Plays again the held keys that may go now (see `TapGate::takeHeld`).
    void releaseHeld(bool force);
    // Both checks repeat: each arms its next run.
    void armSecurePoll(bool poll);
    void armIdleCheck();

    struct Refusal {
        std::string text;
        Clock::time_point time;
    };
    struct PendingDead {
        KeyStroke stroke;
        std::optional<std::string> layoutID;
    };

    Owner& owner_;
    InputSources* sources_;
    std::unique_ptr<SwitcherTap> tap_;
    Desktop desktop_;
    Fixes fixes_;
    // Under its own lock: the tap reads it on the input thread.
    std::shared_ptr<TapGate> gate_ = std::make_shared<TapGate>();
    TypedBuffer buffer_{kBufferLength};
    TypedBuffer beforeClick_{kBufferLength};
    TypedBuffer history_{kBufferLength};
    std::optional<Refusal> lastRefusal_;
    std::optional<Clock::time_point> lastKeyTime_; // none: long ago
    bool fixing_ = false;
    std::optional<LayoutCorrection> lastCorrection_;
    int keysSinceCorrection_ = 0;
    std::optional<std::string> frontApplication_;
    std::optional<PendingDead> pendingDead_;
    std::optional<LayoutWarning> warning_;
    bool warningDismissed_ = false;
    std::vector<base::Subscription> observers_;
    std::unique_ptr<base::Timer> secureTimer_;
    std::unique_ptr<base::Timer> idleTimer_;
    std::unique_ptr<base::Timer> firedTimer_;
    std::unique_ptr<base::Timer> firedIdleTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lexora
