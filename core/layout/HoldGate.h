#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace lexora {

// A released event handed on to be played again, not back yet.
struct SentReplay {
    double at = 0;
    // Which event, as the owner names it; 0: unnamed, taken for any replay.
    uint64_t name = 0;
    // A replay sent after it came back first: it will not come back.
    bool overtaken = false;
};

// Decides for each intercepted key event whether it passes at once or is held (swallowed and
// queued) until the switcher's decision or fix is done and the events are replayed. Generic over
// the event; knows nothing of keys, threads or clocks. Used under its owner's lock; times are
// the system uptime in seconds.
template <class Event, class Queue = std::deque<Event>, class Sends = std::deque<SentReplay>> class HoldGate {
public:
    HoldGate() = default;
    // The queues bring their allocator along.
    explicit HoldGate(Queue queue, Sends sends = {})
        : held(std::move(queue))
        , sentReplays(std::move(sends))
    {
    }

    Queue held;
    // Of `held`, the replays at its front that came back while a hold was in force: typed before
    // every fresh event held behind them, they keep their place ahead of those.
    size_t replaysHeld = 0;
    int replaysInFlight = 0;
    // Released events the owner has not yet handed on to be played again: a busy machine can
    // keep them a while, and a replay that has not been sent yet cannot be lost.
    int unsent = 0;
    // Replays handed on and not back yet, in the order sent. The time-out runs from the oldest
    // one's send: keys released behind a lost replay come back, but do not restart its clock.
    Sends sentReplays;
    int pendingDecisions = 0;
    bool working = false;
    bool suspended = false;
    bool replaysLost = false;
    double replayTimeout = 0.5;
    double lastRelease = -std::numeric_limits<double>::infinity();

    bool isHolding() const { return working || pendingDecisions > 0; }
    bool isQuiet() const { return !working && pendingDecisions <= 0 && replaysInFlight == 0 && held.empty(); }
    bool shouldRelease() const
    {
        return !working && pendingDecisions <= 0 && replaysInFlight == 0 && !held.empty();
    }

    // True when the event is held (the caller swallows it). `copy` (returning an optional event)
    // runs only when the event is to be held; an event whose copy yields nothing passes: holding
    // it would lose the key. A replay may bring the name it was sent under.
    template <class Copy> bool admit(bool isReplay, double now, Copy&& copy, uint64_t name = 0)
    {
        int inFlight = replaysInFlight;
        bool behindReplays = false;
        if (isReplay) {
            replaysInFlight = inFlight - 1 > 0 ? inFlight - 1 : 0;
            returned(name);
            if (suspended)
                return false;
        } else if (inFlight >= 1) {
            if (!sentReplays.empty() && now - sentReplays.front().at > replayTimeout) {
                replaysInFlight = 0;
                unsent = 0;
                sentReplays.clear();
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
        if (isReplay)
            held.insert(held.begin() + static_cast<std::ptrdiff_t>(replaysHeld++), std::move(*kept));
        else
            held.push_back(std::move(*kept));
        return true;
    }

    // Takes back the event `admit` has just held.
    void takeBack(bool isReplay)
    {
        if (isReplay)
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(--replaysHeld));
        else
            held.pop_back();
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
        replaysHeld = count < replaysHeld ? replaysHeld - count : 0;
        expect(static_cast<int>(count), now);
        return out;
    }

    // `count` events the owner released at `now`, held or not, are to come back as replays.
    void expect(int count, double now)
    {
        replaysInFlight += count;
        unsent += count;
        lastRelease = now;
    }

    // The owner handed released events on at `now`, in order; their replays are due from then.
    void sent(int count, double now)
    {
        for (int i = 0; i < count; ++i)
            sentOne(0, now);
    }
    // One of them, with the name its replay brings back.
    void sentOne(uint64_t name, double now)
    {
        if (unsent <= 0)
            return;
        --unsent;
        sentReplays.push_back({now, name});
    }

    // `count` released events the owner could not hand on, and never will: they are not waited for.
    void dropped(int count)
    {
        replaysInFlight = std::max(0, replaysInFlight - count);
        unsent = std::max(0, unsent - count);
    }

    // Returns what is still held and empties the gate; the time-out and last release stay.
    std::vector<Event> reset()
    {
        std::vector<Event> out(std::make_move_iterator(held.begin()), std::make_move_iterator(held.end()));
        held.clear();
        replaysHeld = 0;
        replaysInFlight = 0;
        unsent = 0;
        sentReplays.clear();
        pendingDecisions = 0;
        working = false;
        suspended = false;
        replaysLost = false;
        return out;
    }

private:
    // Replays come back in the order they were sent: this one is the first of its name, and
    // those sent before it that are not back yet never will be; they keep their send time. One
    // that comes back before its send was recorded was on its way all the same.
    void returned(uint64_t name)
    {
        const auto back = std::find_if(sentReplays.begin(), sentReplays.end(), [name](const SentReplay& r) {
            return !r.overtaken && (name == 0 || r.name == 0 || r.name == name);
        });
        if (back == sentReplays.end()) {
            unsent = unsent > 0 ? unsent - 1 : 0;
            return;
        }
        for (auto it = sentReplays.begin(); it != back; ++it)
            it->overtaken = true;
        sentReplays.erase(back);
    }
};

} // namespace lexora
