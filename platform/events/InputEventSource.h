#pragma once

#include "base/MainLoop.h"
#include "base/Observable.h"
#include "platform/events/InputEvent.h"

#include <functional>

namespace platform {

// Where the classified key and button events come from: the X11 input thread, or the simulated
// desktop in tests. Listeners run on the main thread, in event order.
class InputEventSource {
public:
    using Listener = std::function<void(const InputEvent&)>;
    virtual ~InputEventSource() = default;
    [[nodiscard]] virtual base::Subscription listen(Listener listener) = 0;
    // Runs `fn` on the main thread behind every event the window system sent up to now.
    virtual void afterPendingEvents(std::function<void()> fn) { base::mainLoop().post(std::move(fn)); }
};

} // namespace platform
