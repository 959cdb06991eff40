#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace base {

// A scheduled call; destroying the handle cancels it.
class Timer {
public:
    virtual ~Timer() = default;
};

// The one main-thread executor of the process.
class MainLoop {
public:
    virtual ~MainLoop() = default;

    // Runs `fn` on the main thread, after what is already queued. Safe from any thread.
    virtual void post(std::function<void()> fn) = 0;
    // Runs `fn` on the main thread after `delay`. Main thread only; drop the handle to cancel.
    [[nodiscard]] virtual std::unique_ptr<Timer> postAfter(std::chrono::milliseconds delay,
                                                           std::function<void()> fn) = 0;
    virtual std::chrono::steady_clock::time_point now() const = 0;
    virtual std::chrono::system_clock::time_point wallNow() const = 0;
    virtual bool isMainThread() const = 0;
};

// The process's loop; `installMainLoop` is called once by each program's main (or test main).
MainLoop& mainLoop();
void installMainLoop(MainLoop* loop);

} // namespace base
