#pragma once

#include "platform/events/EventMark.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace platform {

// The key events we sent through XTest, in order. X events carry no mark of ours, so an XTest
// event is ours only when it is the next one expected from one of our connections; anything
// else is someone else's. The server keeps each connection's order but not the order across
// them: a replay from the input thread may come between the keys a fix types on another.
// Shared by the senders (any thread) and the input thread.
class ExpectedEventQueue {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kDeadline = std::chrono::seconds(1);
    static constexpr size_t kCapacity = 512;

    struct Expected {
        uint32_t keycode; // X key code
        bool down;
        EventMark mark;
        const void* connection;
        Clock::time_point deadline;
    };

    // `connection` is the sender's own X connection (any token that tells it from the others).
    void push(uint32_t keycode, bool down, EventMark mark, const void* connection = nullptr,
        Clock::time_point now = Clock::now());
    // The mark of the first connection's next event that matches, which is taken; expired events
    // are dropped first.
    std::optional<EventMark> match(uint32_t keycode, bool down, Clock::time_point now = Clock::now());
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::deque<Expected> queue_;
};

// The process's one queue, shared by every sender and the input thread.
ExpectedEventQueue& expectedEvents();

} // namespace platform
