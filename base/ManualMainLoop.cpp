/*
 * Keeps posted functions and timers behind one mutex and runs them only when a caller asks,
 * against a clock held in now_. A timer sits in two maps: timers_, ordered by due time and id,
 * decides what fires next, and timerDue_ lets a cancel find that key from the id alone, so both
 * must change together. Both advance and runUntil empty the post queue through drain. Queued
 * functions run with the mutex released, so they may post, add timers or read the clock.
 */
#include "base/ManualMainLoop.h"

namespace base {

class ManualMainLoop::ManualTimer final : public Timer {
public:
    ManualTimer(ManualMainLoop* loop, uint64_t id, std::weak_ptr<bool> alive)
        : loop_(loop), id_(id), alive_(std::move(alive))
    {
    }
    ~ManualTimer() override
    {
        // The weak reference expires with the loop, so a handle that outlives the loop does not
        // touch loop_.
        if (!alive_.expired())
            loop_->cancel(id_);
    }

private:
    ManualMainLoop* loop_;
    uint64_t id_;
    std::weak_ptr<bool> alive_;
};

// The clock starts one hour past the steady epoch. wallNow subtracts the same hour, so the two
// must stay equal.
ManualMainLoop::ManualMainLoop()
    : now_(std::chrono::steady_clock::time_point{} + std::chrono::hours(1)),
      wallStart_(std::chrono::system_clock::now()),
      thread_(std::this_thread::get_id()),
      alive_(std::make_shared<bool>(true))
{
}

ManualMainLoop::~ManualMainLoop() = default;

void ManualMainLoop::post(std::function<void()> fn)
{
    // Notified under the lock: a test that has seen the post may end and destroy the loop at once,
    // which must not find this thread still about to notify.
    std::lock_guard lock(mutex_);
    posts_.push_back(std::move(fn));
    posted_.notify_all();
}

std::unique_ptr<Timer> ManualMainLoop::postAfter(std::chrono::milliseconds delay, std::function<void()> fn)
{
    std::lock_guard lock(mutex_);
    uint64_t id = nextId_++;
    // A negative delay counts as zero. Such a timer still waits for advance, since drain runs
    // posts only.
    auto due = now_ + std::max(delay, std::chrono::milliseconds(0));
    // The id breaks ties: timers due at the same time fire in the order they were made.
    timers_.emplace(std::pair(due, id), std::move(fn));
    timerDue_.emplace(id, due);
    return std::make_unique<ManualTimer>(this, id, alive_);
}

void ManualMainLoop::cancel(uint64_t id)
{
    std::lock_guard lock(mutex_);
    auto it = timerDue_.find(id);
    // A timer that has fired is already gone from both maps, so destroying its handle later does
    // nothing.
    if (it == timerDue_.end())
        return;
    timers_.erase(std::pair(it->second, id));
    timerDue_.erase(it);
}

std::chrono::steady_clock::time_point ManualMainLoop::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

std::chrono::system_clock::time_point ManualMainLoop::wallNow() const
{
    std::lock_guard lock(mutex_);
    return wallStart_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                            now_ - (std::chrono::steady_clock::time_point{} + std::chrono::hours(1)));
}

bool ManualMainLoop::isMainThread() const { return std::this_thread::get_id() == thread_; }

void ManualMainLoop::setWallClock(std::chrono::system_clock::time_point at)
{
    std::lock_guard lock(mutex_);
    wallStart_ = at;
}

bool ManualMainLoop::runOnePost()
{
    std::function<void()> fn;
    {
        std::lock_guard lock(mutex_);
        if (posts_.empty())
            return false;
        fn = std::move(posts_.front());
        posts_.pop_front();
    }
    fn();
    return true;
}

int ManualMainLoop::drain()
{
    int count = 0;
    while (runOnePost())
        ++count;
    return count;
}

void ManualMainLoop::advance(std::chrono::milliseconds by)
{
    drain();
    std::chrono::steady_clock::time_point end;
    {
        std::lock_guard lock(mutex_);
        // The end is fixed before anything fires. In an advance of 100 ms, a timer firing at 30
        // that adds one of 50 sees that one fire too, at 80.
        end = now_ + by;
    }
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            auto first = timers_.begin();
            if (first == timers_.end() || first->first.first > end)
                break;
            // The callback sees its own due time as now(), not the end of the advance.
            now_ = first->first.first;
            fn = std::move(first->second);
            timerDue_.erase(first->first.second);
            timers_.erase(first);
        }
        fn();
        drain();
    }
    std::lock_guard lock(mutex_);
    now_ = end;
}

bool ManualMainLoop::runUntil(const std::function<bool()>& done, std::chrono::milliseconds realTimeout)
{
    // This deadline is in real time. The virtual clock stands still here, so waiting does not make
    // timers fire.
    auto deadline = std::chrono::steady_clock::now() + realTimeout;
    for (;;) {
        drain();
        if (done())
            return true;
        std::unique_lock lock(mutex_);
        if (!posted_.wait_until(lock, deadline, [this] { return !posts_.empty(); }))
            return done();
    }
}

size_t ManualMainLoop::pendingTimers() const
{
    std::lock_guard lock(mutex_);
    return timers_.size();
}

} // namespace base
