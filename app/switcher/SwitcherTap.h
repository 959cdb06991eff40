#pragma once

#include "app/switcher/TapGate.h"
#include "base/MainLoop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lexora {

// The switcher's view of every key event before it is counted as typed: the gate's filter runs
// on the input thread for each one; while the gate holds, the keyboard is kept from the
// applications; held keys are played again marked as replays. Started and stopped on the main
// thread; stopping releases the keyboard.
class SwitcherTap {
public:
    // Input thread: called for each key and button event, may hold it (see `TapGate::filter`);
    // `now` is the monotonic time in seconds.
    using Handler
        = std::function<bool(const platform::InputEvent& event, double now, std::optional<bool> grabbed)>;

    virtual ~SwitcherTap() = default;

    // Whether the tap runs. `gate` tells when to hold the keyboard and which keys are overdue.
    virtual bool start(std::shared_ptr<TapGate> gate, Handler handler) = 0;
    virtual void stop() = 0;
    // Plays the keys again, in order, marked as replays. Main thread.
    virtual void replay(const std::vector<TapGate::HeldKey>& keys) = 0;
    // The gate's state changed: hold or release the keyboard. Any thread.
    virtual void holdChanged() = 0;
    // The window that had the keyboard focus as the keys now held began to be held: the one the
    // word in hand was typed in. None while nothing is held, or where windows cannot be told.
    virtual std::optional<uint64_t> holdFocus() const { return std::nullopt; }
    // Runs `fn` on the main thread behind every event the window system sent up to now, once the
    // gate has judged them. Main thread.
    virtual void afterPendingEvents(std::function<void()> fn) { base::mainLoop().post(std::move(fn)); }

    // Told on the main thread when a running tap stops for good (the window system's
    // connection is gone); set before `start`.
    std::function<void()> lost;
    // Told on the input thread when held keys were dropped unplayed, the window they were typed
    // in being gone, and the keys held behind them may be released; set before `start`.
    std::function<void()> keysDropped;
};

} // namespace lexora
