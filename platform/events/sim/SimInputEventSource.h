#pragma once

#include "platform/events/InputEventSource.h"

namespace platform::sim {

// Events the test hands over, delivered at once on the calling (main) thread.
class SimInputEventSource final : public InputEventSource {
public:
    base::Subscription listen(Listener listener) override { return signal_.subscribe(std::move(listener)); }
    void emit(const InputEvent& event) { signal_.emit(event); }

private:
    base::Signal<InputEvent> signal_;
};

} // namespace platform::sim
