#pragma once

#include "app/switcher/TapMessage.h"
#include "base/Observable.h"
#include "core/layout/HoldGate.h"
#include "core/layout/KeyPositions.h"

#include <bitset>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {
struct InputEvent;
}

namespace lexora {

// The state the switcher's tap (on the input thread) and its engine (on the main thread) share,
// under one lock: the held keystrokes and their counters, the Backspace undo and the decision on
// Space. The gate classifies each key event once and tells the engine through `send`.
class TapGate {
public:
    static constexpr int64_t kSpace = KeyPositions::kSpace;
    static constexpr int64_t kBackspace = KeyPositions::kBackspace;

    // A held keystroke, with the whole text it typed.
    struct HeldKey {
        int64_t keyCode = -1;
        uint32_t xKeycode = 0;
        bool isDown = false;
        uint32_t modifiers = 0;
        bool capsLock = false;
        std::string text;
        double heldAt = 0; // when it was held, monotonic seconds
        // The keyboard group it was typed in, and is played in; none: the group in force then.
        std::optional<uint32_t> group = std::nullopt;
        // Typed after a click in the same hold: played where the click leaves the focus.
        bool followsClick = false;

        bool operator==(const HeldKey&) const = default;
    };

    // Held keys come and go with every word; their queue's blocks are recycled, so the input
    // thread allocates nothing while it holds.
    using HeldQueue = std::pmr::deque<HeldKey>;
    using SentQueue = std::pmr::deque<SentReplay>;

    struct State {
        explicit State(std::pmr::memory_resource* pool)
            : hold(HeldQueue(pool), SentQueue(pool))
        {
        }
        HoldGate<HeldKey, HeldQueue, SentQueue> hold;
        bool undoArmed = false;
        bool decideOnSpace = false;
        // Secure input: nothing is held or reported.
        bool secure = false;
        // The tap released keys held past their deadline and holds nothing until the engine
        // has caught up.
        bool overdue = false;
        // How long a key is held at most while a fix runs: longer for work that may wait on
        // another program (a snippet's paste reads the clipboard's owner).
        double fixDeadline = kFixDeadline;
        // The user's keys (not modifiers) that are down now, by physical key: those the
        // application saw go down come up for it as a fix starts.
        std::vector<int64_t> userKeysDown;
        // A click came while the hold was on: the keys held after it follow it.
        bool clickInHold = false;
        // The works started so far: the tap tells one fix from the next by it.
        uint64_t works = 0;
    };

    using Send = std::function<void(TapMessage)>;

    // Tap thread. True when the event is held (the caller keeps it from the application).
    // `grabbed` is the window system's own answer when it already decided (a keyboard grab
    // swallowed the event, or the event reached the application before the grab): the gate then
    // follows it. `now` is the monotonic time in seconds. `send` runs after the lock is released.
    bool filter(const platform::InputEvent& event, double now, const Send& send,
        std::optional<bool> grabbed = std::nullopt);

    // Main thread. The held keystrokes that may be released now, oldest first; while deciding on
    // Space (and not forced) only up to the first held Space, together with the queued key-ups
    // of every key that batch pressed, so no key is left down.
    std::vector<HeldKey> takeHeld(bool force, double now);
    // Main thread: takes them as `takeHeld` does and hands them to `play`, which passes them on to
    // be played. Meanwhile the tap gives back no overdue key: it would overtake them.
    using Play = std::function<void(const std::vector<HeldKey>&)>;
    void handOverHeld(bool force, double now, const Play& play);

    // Main thread: a fix (or other work on the text) holds the keys from now on, at most the fix
    // deadline and `patience` longer.
    void startWork(std::chrono::milliseconds patience);
    // Main thread: the work goes on, a step further: the keys held so far may wait the fix deadline
    // from now. A slow machine may take that long between steps; a stuck main thread takes no step.
    void renewWork(double now);
    // Main thread: the work ended. The keys held during it now wait as for a decision, counted from
    // now: work longer than that deadline would make them overdue before the release could take them.
    void endWork(double now);

    // Main thread, as a fix starts: a key the user still holds down whose key-down reached the
    // application comes up there now, ahead of the fix's keys and before it repeats; its repeats
    // are held as presses of their own, and the user's key-up behind them. A key the user let go
    // of while its key-down was being played again comes up at once too, its held key-up taken.
    void releaseKeysHeldDown(double now);

    // Main thread, as a fix ends: the keys that came up for the fix and whose text the fix left
    // to them (see `leaveToPressAgain`) go down again, counted as replays in flight, and up too
    // when the user let go meanwhile. The fix's own keys ended the window system's repeat of
    // them; pressed again, they repeat as long as the user holds them.
    std::vector<HeldKey> pressKeysStillHeld(double now);

    // Main thread, as a fix types: true when the key (a position) came up for the fix and the
    // user still holds it. Its press after the fix then types its text, which the fix leaves
    // out: a held Space gives one space, not its own and the fix's. Let go meanwhile, it is
    // pressed and let go after the fix all the same.
    bool leaveToPressAgain(int64_t keyCode);

    // Main thread, as a fix ends: the keys held now follow the layout the fix selected, not the
    // one they were typed in.
    void heldFollowTheLayout();

    // Whether the tap must keep the user's keys from the application now.
    bool wantsHold() const;
    // The work under way, by its number; none while none runs.
    std::optional<uint64_t> runningWork() const;

    // A key is held this long at most, even when the main thread is stuck: while a decision is
    // pending, and while a fix runs (beyond the fix's own watchdog).
    static constexpr double kDecisionDeadline = 0.5;
    static constexpr double kFixDeadline = 1.0;
    // Tap thread: the key-ups to give back at once and, when the oldest held key is due,
    // everything held (counted as replays in flight; holding then stops until `caughtUp`).
    std::vector<HeldKey> overdue(double now);
    std::optional<double> nextDeadline() const;
    // `count` released keys went out to be played again at `now`, unnamed: any replay may be
    // theirs. A key is lost only once it was sent and still has not come back in time.
    void sent(size_t count, double now);
    // Tap thread: one released key went out to be played again at `now`, as this X key event.
    void sent(uint32_t xKeycode, bool down, double now);
    // Tap thread: `count` released keys were not played again (the window they were typed in is
    // gone) and will not come back. True when the keys held behind them may be released now.
    bool dropped(size_t count);
    // Main thread, after each message: holding resumes once nothing overdue is pending.
    void caughtUp();

    // Runs `fn` with the state under the lock, then tells the subscribers (outside the lock) so
    // the tap can grab or release the keyboard.
    template <class Fn> auto update(Fn&& fn)
    {
        struct Notify {
            TapGate& gate;
            ~Notify() { gate.changed_.emit(); }
        } notify{*this};
        std::lock_guard lock(mutex_);
        return fn(state_);
    }
    template <class Fn> auto read(Fn&& fn) const
    {
        std::lock_guard lock(mutex_);
        return fn(state_);
    }

    // Main thread: told after `update` and `takeHeld` changed the state.
    [[nodiscard]] base::Subscription subscribe(std::function<void()> onChange)
    {
        return changed_.subscribe(std::move(onChange));
    }

    static bool isModifierKey(int64_t keyCode);
    // `KeyModifiers` bits of the held keys.
    static uint32_t modifiersOf(const std::vector<int64_t>& heldKeys);

private:
    bool canRelease() const;
    std::vector<HeldKey> takeHeldLocked(bool force, double now);
    bool takePassedDown(uint32_t xKeycode);
    // A held repeat of a key played again goes down after an up of its own: the window system
    // types a press of a key that is already down only as its own repeat, which an application
    // may drop.
    void upBeforeRepeat(const HeldKey& key);
    // A modifier the application saw go down comes up inside the grab while keys typed under it
    // are held: it is played down again before the first of them, and up behind them all, or
    // they would be played without it (a capital lost). False when no held key was typed under it.
    bool holdModifierAround(const HeldKey& up);
    // The key's key-up goes to the application at once, counted as a replay in flight.
    void releaseUpNow(HeldKey key, double now);

    // Keys (by X key code) whose key-down reached the application; a grab that catches their
    // key-up gives it back at once, or the application would see them held down. A bit set, so
    // the input thread allocates nothing per event.
    std::bitset<256> passedDown_;
    std::vector<HeldKey> releaseNow_;
    // The keys that came up for the running fix, by physical key.
    std::vector<int64_t> liftedForFix_;
    // Those of them whose text the fix left to their press after it.
    std::vector<int64_t> leftToPress_;
    // Keys pressed again whose text is in the switcher's buffer already: their played press is
    // no new key of the user's.
    std::bitset<256> pressedForText_;
    // Keys the main thread took are on their way to the tap, and the ones behind them wait.
    bool handingOver_ = false;

    base::Signal<> changed_;
    mutable std::mutex mutex_;
    std::pmr::synchronized_pool_resource pool_;
    State state_{&pool_};
};

} // namespace lexora
