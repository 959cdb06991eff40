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
#include <vector>

namespace lexora {

class SwitcherTap;

// The live layout switcher while it is on: receives the tap's messages, keeps the typed keys,
// arms the gate to hold the keys behind a Space until it has decided, and plays held keys again.
// Main thread. The fix itself (automatic correction, warnings, retyping, undo) reaches the
// engine's state through its public fields and plugs into `fixes`.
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

    // What the engine needs of its owner. The owner outlives the engine.
    class Module {
    public:
        virtual ~Module() = default;
        virtual const SwitcherSettings& settings() const = 0;
        virtual const LayoutRules& rules() const = 0;
        // Automatic correction is paused until then (wall clock); none when not paused.
        virtual std::optional<std::chrono::system_clock::time_point> pausedUntil() const = 0;
        // The application holding secure input at the last poll ("" when unknown); none when off.
        virtual std::optional<std::string> secureInputOwner() const = 0;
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

    SwitcherEngine(Module& module, std::unique_ptr<SwitcherTap> tap, Desktop desktop = {});
    ~SwitcherEngine();
    SwitcherEngine(const SwitcherEngine&) = delete;
    SwitcherEngine& operator=(const SwitcherEngine&) = delete;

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
    // Plays held keys again as replays.
    void post(const std::vector<TapGate::HeldKey>& keys);
    // The held keys that may be released now (see `TapGate::takeHeld`).
    std::vector<TapGate::HeldKey> takeHeld(bool force);

    bool canWatchTyping() const;
    bool autoAllowed() const;

    // The state, main thread only; the gate's under its own lock.
    Module& module;
    std::shared_ptr<TapGate> gate = std::make_shared<TapGate>();
    TypedBuffer buffer{kBufferLength};
    TypedBuffer history{kBufferLength};
    struct Refusal {
        std::string text;
        Clock::time_point time;
    };
    std::optional<Refusal> lastRefusal;
    std::optional<Clock::time_point> lastKeyTime; // none: long ago
    bool working = false;
    int workToken = 0;
    std::optional<Clock::time_point> lastWorkEnd; // none: long ago
    bool resetPending = false;
    std::optional<LayoutCorrection> lastCorrection;
    int keysSinceCorrection = 0;
    std::optional<std::string> frontBundleID;
    std::vector<Clock::time_point> timeouts;
    struct PendingDead {
        KeyStroke stroke;
        std::optional<std::string> layoutID;
    };
    std::optional<PendingDead> pendingDead;
    std::optional<LayoutFixer> cachedFixer;
    std::optional<LayoutWarning> warning;
    bool warningDismissed = false;
    std::vector<std::string> cachedSnippetKeywords;
    bool allowOwnWindows = false;
    std::function<void()> onHardwareKey;
    Fixes fixes;

private:
    void receive(const TapMessage& message);
    void keyDown(const TapKey& key);
    void forgetIfIdle();
    void activated();
    void interruptFix();
    // Both checks repeat: each arms its next run.
    void armSecurePoll(bool poll);
    void armIdleCheck();

    std::unique_ptr<SwitcherTap> tap_;
    Desktop desktop_;
    std::vector<base::Subscription> observers_;
    std::unique_ptr<base::Timer> secureTimer_;
    std::unique_ptr<base::Timer> idleTimer_;
    std::unique_ptr<base::Timer> firedTimer_;
    std::unique_ptr<base::Timer> firedIdleTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace lexora
