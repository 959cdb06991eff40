#include "platform/events/ExpectedEventQueue.h"

#include <algorithm>
#include <array>

namespace platform {

void ExpectedEventQueue::push(
    uint32_t keycode, bool down, EventMark mark, const void* connection, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    // A server that never echoes our events must not grow the queue without end.
    if (queue_.size() >= kCapacity)
        queue_.pop_front();
    queue_.push_back({keycode, down, mark, connection, now + kDeadline});
}

std::optional<EventMark> ExpectedEventQueue::match(uint32_t keycode, bool down, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    while (!queue_.empty() && queue_.front().deadline < now)
        queue_.pop_front();
    // Only each connection's oldest event can come next; a few connections at most send at once.
    std::array<const void*, 8> seen;
    size_t seenCount = 0;
    for (auto it = queue_.begin(); it != queue_.end() && seenCount < seen.size(); ++it) {
        const auto seenEnd = seen.begin() + seenCount;
        if (std::find(seen.begin(), seenEnd, it->connection) != seenEnd)
            continue;
        if (it->keycode == keycode && it->down == down) {
            const EventMark mark = it->mark;
            queue_.erase(it);
            return mark;
        }
        seen[seenCount++] = it->connection;
    }
    return std::nullopt;
}

size_t ExpectedEventQueue::size() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

ExpectedEventQueue& expectedEvents()
{
    static ExpectedEventQueue queue;
    return queue;
}

} // namespace platform
