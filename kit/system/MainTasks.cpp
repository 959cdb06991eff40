#include "kit/system/MainTasks.h"

#include <memory>

namespace orvane {

void runAfter(std::chrono::milliseconds delay, std::function<void()> fn)
{
    auto timer = std::make_shared<std::unique_ptr<base::Timer>>();
    *timer = base::mainLoop().postAfter(delay, [timer, fn = std::move(fn)] {
        // Dropping the handle after it fired frees the wait; the loop keeps this call alive.
        auto fired = std::move(*timer);
        fn();
    });
}

} // namespace orvane
