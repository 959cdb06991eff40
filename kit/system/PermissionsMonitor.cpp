/*
 * Keeps a map of permission statuses current and publishes it when an entry changes. Updates go
 * through refresh, which runs at creation, on activation, after a request and on each attempt of a
 * Poll. Two guards cover lifetimes: pollGeneration_ tells a poll that it has been replaced, and
 * self_ tells a queued request that the monitor is gone.
 */
#include "kit/system/PermissionsMonitor.h"

#include "kit/system/ApplicationActivity.h"

namespace orvane {

// One poll: attempts a second apart. Owned by the monitor, so it ends with it.
class PermissionsMonitor::Poll {
public:
    // watch raises the generation before it builds the poll, so the number copied here is this
    // poll's own.
    Poll(PermissionsMonitor& monitor, std::optional<SystemPermission> target)
        : monitor_(monitor)
        , target_(target)
        , generation_(monitor.pollGeneration_)
    {
        schedule();
    }

    bool running() const { return running_; }

private:
    // Each wait fires once, so attempt calls this again for the next try; the first try comes a
    // full interval after the start.
    void schedule()
    {
        timer_ = base::mainLoop().postAfter(kPollInterval, [this] { attempt(); });
    }

    void attempt()
    {
        ++attempts_;
        // Someone told of the refresh may start another poll, which destroys this one.
        // (A new poll may even reuse this one's memory: the generation tells them apart.)
        PermissionsMonitor& monitor = monitor_;
        uint64_t generation = generation_;
        monitor.refresh();
        // Until this check passes only the locals may be used, because this object may already be
        // destroyed.
        if (monitor.pollGeneration_ != generation)
            return;
        bool done
            = target_ ? monitor_.status(*target_) == PermissionStatus::granted : monitor_.missing().empty();
        // At one attempt a second, 180 attempts give up after about three minutes.
        if (done || attempts_ >= kMaxPollAttempts) {
            running_ = false;
            return;
        }
        schedule();
    }

    PermissionsMonitor& monitor_;
    std::optional<SystemPermission> target_;
    uint64_t generation_;
    std::unique_ptr<base::Timer> timer_;
    int attempts_ = 0;
    bool running_ = true;
};

PermissionsMonitor::PermissionsMonitor(std::vector<SystemPermission> permissions)
    : PermissionsMonitor(std::move(permissions), applicationDidBecomeActive())
{
}

PermissionsMonitor::PermissionsMonitor(
    std::vector<SystemPermission> permissions, base::Signal<>& becameActive)
    : permissions_(std::move(permissions))
    , self_(std::make_shared<PermissionsMonitor*>(this))
{
    refresh();
    observer_ = becameActive.subscribe([this] { refresh(); });
}

PermissionsMonitor::~PermissionsMonitor() { *self_ = nullptr; }

void PermissionsMonitor::refresh()
{
    for (const SystemPermission& permission : permissions_) {
        PermissionStatus live = permission.status();
        auto recorded = statuses_->find(permission);
        // An unchanged status is skipped, so subscribers are not told of a refresh that found
        // nothing new.
        if (recorded != statuses_->end() && recorded->second == live)
            continue;
        Statuses changed = statuses_.get();
        changed[permission] = live;
        statuses_.set(std::move(changed));
    }
}

// A permission outside the chosen list is never recorded, so it is read live on each call.
PermissionStatus PermissionsMonitor::status(SystemPermission permission) const
{
    if (auto recorded = statuses_->find(permission); recorded != statuses_->end())
        return recorded->second;
    return permission.status();
}

std::vector<SystemPermission> PermissionsMonitor::missing() const
{
    std::vector<SystemPermission> result;
    for (const SystemPermission& permission : permissions_)
        if (status(permission) != PermissionStatus::granted)
            result.push_back(permission);
    return result;
}

void PermissionsMonitor::requestOrOpenSettings(SystemPermission permission, std::function<void()> done)
{
    // The monitor may be destroyed before the task runs or the request is answered; the weak
    // pointer then fails to lock and `done` is not called.
    std::weak_ptr<PermissionsMonitor*> weak = self_;
    base::mainLoop().post([weak, permission, done = std::move(done)] {
        permission.requestOrOpenSettings([weak, permission, done] {
            auto self = weak.lock();
            if (!self || !*self)
                return;
            PermissionsMonitor& monitor = **self;
            monitor.refresh();
            // The poll starts before `done` runs, so `done` can already see isPolling() as true.
            if (monitor.status(permission) != PermissionStatus::granted)
                monitor.watch(permission);
            if (done)
                done();
        });
    });
}

void PermissionsMonitor::watch(std::optional<SystemPermission> target)
{
    poll_.reset();
    // Must rise before the new Poll copies it. If a poll numbered 4 led here through refresh, it
    // finds 5 on return and stops without touching its members.
    ++pollGeneration_;
    poll_ = std::make_unique<Poll>(*this, target);
}

bool PermissionsMonitor::isPolling() const { return poll_ && poll_->running(); }

} // namespace orvane
