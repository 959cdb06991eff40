#pragma once

#include "base/MainLoop.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace base {

// A main loop with a virtual clock that tests drive: nothing runs until the test says so,
// and time moves only when the test advances it.
class ManualMainLoop final : public MainLoop {
public:
    ManualMainLoop();
    ~ManualMainLoop() override;

    void post(std::function<void()> fn) override;
    std::unique_ptr<Timer> postAfter(std::chrono::milliseconds delay, std::function<void()> fn) override;
    std::chrono::steady_clock::time_point now() const override;
    std::chrono::system_clock::time_point wallNow() const override;
    bool isMainThread() const override;

    // Runs posted work (and work it posts) until the queue is empty; returns how many ran.
    int drain();
    // Moves the clock forward, firing due timers in time order and draining posts between them.
    void advance(std::chrono::milliseconds by);
    // Drains until `done()` holds, waiting in real time for posts from other threads; by default
    // far longer than any busy machine takes, as only a failure waits it out.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds realTimeout = std::chrono::seconds(30));
    size_t pendingTimers() const;
    // The wall clock's reading at virtual time zero.
    void setWallClock(std::chrono::system_clock::time_point at);

private:
    class ManualTimer;
    bool runOnePost();
    void cancel(uint64_t id);

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> posts_;
    std::map<std::pair<std::chrono::steady_clock::time_point, uint64_t>, std::function<void()>> timers_;
    std::map<uint64_t, std::chrono::steady_clock::time_point> timerDue_;
    uint64_t nextId_ = 1;
    std::chrono::steady_clock::time_point now_;
    std::chrono::system_clock::time_point wallStart_;
    std::thread::id thread_;
    std::shared_ptr<bool> alive_;
};

} // namespace base
