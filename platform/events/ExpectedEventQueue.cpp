#include "platform/events/ExpectedEventQueue.h"

namespace platform {

void ExpectedEventQueue::push(uint32_t keycode, bool down, EventMark mark, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    // A server that never echoes our events must not grow the queue without end.
    if (queue_.size() >= kCapacity)
        queue_.pop_front();
    queue_.push_back({keycode, down, mark, now + kDeadline});
}

std::optional<EventMark> ExpectedEventQueue::match(uint32_t keycode, bool down, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    while (!queue_.empty() && queue_.front().deadline < now)
        queue_.pop_front();
    if (queue_.empty() || queue_.front().keycode != keycode || queue_.front().down != down)
        return std::nullopt;
    EventMark mark = queue_.front().mark;
    queue_.pop_front();
    return mark;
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
