#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

// The consent gate in front of the reporter: reports wait here (a few) until the consent is
// known, and a switch-on in progress holds a ticket so that a switch-off can overtake it.
template <class Item>
class ReportGate {
public:
    enum class Switch { undecided, on, off };

    explicit ReportGate(size_t capacity) : capacity_(capacity) {}

    // On: admitted for sending now. Undecided: queued while there is room, not admitted. Off: dropped.
    bool admit(Item item)
    {
        std::lock_guard lock(mutex_);
        switch (state_.current) {
        case Switch::on: return true;
        case Switch::undecided:
            if (state_.queue.size() < capacity_)
                state_.queue.push_back(std::move(item));
            return false;
        case Switch::off: return false;
        }
        return false;
    }

    // A ticket for starting the client, or nothing when it is on or a start is in progress.
    std::optional<uint64_t> beginTurningOn()
    {
        std::lock_guard lock(mutex_);
        if (state_.current == Switch::on || state_.turningOn)
            return std::nullopt;
        state_.turningOn = ++state_.nextTicket;
        return state_.turningOn;
    }

    // The queued items when the ticket still holds (the switch is now on), else nothing.
    std::optional<std::vector<Item>> finishTurningOn(uint64_t ticket)
    {
        std::lock_guard lock(mutex_);
        if (state_.turningOn != ticket)
            return std::nullopt;
        state_.current = Switch::on;
        state_.onTicket = ticket;
        state_.turningOn.reset();
        return std::exchange(state_.queue, {});
    }

    struct Before {
        Switch current;
        uint64_t onTicket; // the ticket that turned it on, when it was on
    };

    // Off, queue emptied, any start in progress cancelled; returns the switch before. The ticket
    // lets the caller close exactly the client that ticket started, not a newer one.
    Before switchOff()
    {
        std::lock_guard lock(mutex_);
        Before before{state_.current, state_.onTicket};
        state_.current = Switch::off;
        state_.queue.clear();
        state_.turningOn.reset();
        state_.onTicket = 0;
        return before;
    }

    Switch current() const
    {
        std::lock_guard lock(mutex_);
        return state_.current;
    }

    size_t queued() const
    {
        std::lock_guard lock(mutex_);
        return state_.queue.size();
    }

    // Back to the start, except that tickets keep counting: an old ticket must never match again.
    void reset()
    {
        std::lock_guard lock(mutex_);
        State fresh;
        fresh.nextTicket = state_.nextTicket;
        state_ = std::move(fresh);
    }

private:
    struct State {
        Switch current = Switch::undecided;
        std::vector<Item> queue; // oldest first
        std::optional<uint64_t> turningOn;
        uint64_t nextTicket = 0;
        uint64_t onTicket = 0;
    };

    mutable std::mutex mutex_;
    State state_;
    size_t capacity_;
};

} // namespace orvane
