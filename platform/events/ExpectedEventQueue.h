#pragma once

#include "platform/events/EventMark.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace platform {

// The key events we sent through XTest, in order. X events carry no mark of ours, so an XTest
// event is ours only when it matches the head of this queue; anything else is someone else's.
// Shared by the sender (any thread) and the input thread.
class ExpectedEventQueue {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kDeadline = std::chrono::seconds(1);
    static constexpr size_t kCapacity = 512;

    struct Expected {
        uint32_t keycode; // X key code
        bool down;
        EventMark mark;
        Clock::time_point deadline;
    };

    void push(uint32_t keycode, bool down, EventMark mark, Clock::time_point now = Clock::now());
    // The mark of the head when it matches; expired heads are dropped first.
    std::optional<EventMark> match(uint32_t keycode, bool down, Clock::time_point now = Clock::now());
    size_t size() const;

private:
    mutable std::mutex mutex_;
    std::deque<Expected> queue_;
};

// The process's one queue, shared by every sender and the input thread.
ExpectedEventQueue& expectedEvents();

} // namespace platform
