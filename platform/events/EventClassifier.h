#pragma once

#include "platform/events/ExpectedEventQueue.h"
#include "platform/events/InputEvent.h"

#include <set>

namespace platform {

// The one decision on whose an event is: a hardware device's is the user's; the XTEST device's
// is ours when it matches the head of the expected-event queue, else a foreign program's.
class EventClassifier {
public:
    explicit EventClassifier(ExpectedEventQueue& expected)
        : expected_(expected)
    {
    }

    void setXTestDevices(std::set<int> deviceIds) { xtest_ = std::move(deviceIds); }
    bool isXTestDevice(int deviceId) const { return xtest_.contains(deviceId); }

    // Fills `source` and `mark` of a key event from device `sourceId`; buttons need no queue.
    void classify(InputEvent& event, int sourceId,
        ExpectedEventQueue::Clock::time_point now = ExpectedEventQueue::Clock::now());

private:
    ExpectedEventQueue& expected_;
    std::set<int> xtest_;
};

} // namespace platform
