#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace lexora {

// Decides for each intercepted key event whether it passes at once or is held (swallowed and
// queued) until the switcher's decision or fix is done and the events are replayed. Generic over
// the event; knows nothing of keys, threads or clocks. Used under its owner's lock; times are
// the system uptime in seconds.
template <class Event, class Queue = std::deque<Event>> class HoldGate {
public:
    HoldGate() = default;
    // The queue brings its allocator along.
    explicit HoldGate(Queue queue)
        : held(std::move(queue))
    {
    }

    Queue held;
    int replaysInFlight = 0;
    // Released events the owner has not yet handed on to be played again: a busy machine can
    // keep them a while, and a replay that has not been sent yet cannot be lost.
    int unsent = 0;
    int pendingDecisions = 0;
    bool working = false;
    bool suspended = false;
    bool replaysLost = false;
    double replayTimeout = 0.5;
    // When the last released events were released, or later sent on: the time-out runs from it.
    double lastRelease = -std::numeric_limits<double>::infinity();

    bool isHolding() const { return working || pendingDecisions > 0; }
    bool isQuiet() const { return !working && pendingDecisions <= 0 && replaysInFlight == 0 && held.empty(); }
    bool shouldRelease() const
    {
        return !working && pendingDecisions <= 0 && replaysInFlight == 0 && !held.empty();
    }

    // True when the event is held (the caller swallows it). `copy` (returning an optional event)
    // runs only when the event is to be held; an event whose copy yields nothing passes: holding
    // it would lose the key.
    template <class Copy> bool admit(bool isReplay, double now, Copy&& copy)
    {
        int inFlight = replaysInFlight;
        bool behindReplays = false;
        if (isReplay) {
            replaysInFlight = inFlight - 1 > 0 ? inFlight - 1 : 0;
            if (suspended)
                return false;
        } else if (inFlight >= 1) {
            if (unsent <= 0 && now - lastRelease > replayTimeout) {
                replaysInFlight = 0;
                suspended = true;
                replaysLost = true;
                return false;
            }
            if (suspended)
                return false;
            behindReplays = true;
        } else if (suspended) {
            return false;
        }
        if (!working && pendingDecisions <= 0 && !behindReplays)
            return false;
        std::optional<Event> kept = copy();
        if (!kept)
            return false;
        held.push_back(std::move(*kept));
        return true;
    }

    void awaitDecision() { ++pendingDecisions; }
    void decisionMade() { pendingDecisions = pendingDecisions > 0 ? pendingDecisions - 1 : 0; }

    // Takes events from the front, through the first that `through` matches (all of them without
    // a predicate or a match), and counts them as replays in flight.
    std::vector<Event> release(double now, const std::function<bool(const Event&)>& through = {})
    {
        size_t count = held.size();
        if (through) {
            for (size_t i = 0; i < held.size(); ++i) {
                if (through(held[i])) {
                    count = i + 1;
                    break;
                }
            }
        }
        std::vector<Event> out;
        out.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            out.push_back(std::move(held.front()));
            held.pop_front();
        }
        replaysInFlight += static_cast<int>(count);
        unsent += static_cast<int>(count);
        lastRelease = now;
        return out;
    }

    // The owner handed `count` released events on at `now`; their replays are due from then.
    void sent(int count, double now)
    {
        unsent = unsent - count > 0 ? unsent - count : 0;
        lastRelease = now;
    }

    // Returns what is still held and empties the gate; the time-out and last release stay.
    std::vector<Event> reset()
    {
        std::vector<Event> out(std::make_move_iterator(held.begin()), std::make_move_iterator(held.end()));
        held.clear();
        replaysInFlight = 0;
        unsent = 0;
        pendingDecisions = 0;
        working = false;
        suspended = false;
        replaysLost = false;
        return out;
    }
};

} // namespace lexora
