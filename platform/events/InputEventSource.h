#pragma once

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
};

} // namespace platform
