/*
 * Labels an event by its source device and, for XTEST keys, by whether the expected-event queue
 * has a match.
 */
#include "platform/events/EventClassifier.h"

namespace platform {

void EventClassifier::classify(InputEvent& event, int sourceId, ExpectedEventQueue::Clock::time_point now)
{
    event.mark = EventMark::none;
    if (!isXTestDevice(sourceId)) {
        event.source = InputSource::user;
        return;
    }
    if (event.kind == InputEvent::Kind::buttonDown) {
        event.source = InputSource::foreign;
        return;
    }
    // A match takes the entry out of the queue, so an event must be classified just once.
    auto mark = expected_.match(event.xKeycode, event.kind == InputEvent::Kind::keyDown, now);
    event.source = mark ? InputSource::own : InputSource::foreign;
    if (mark)
        event.mark = *mark;
}

} // namespace platform
