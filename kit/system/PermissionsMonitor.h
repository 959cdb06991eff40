#pragma once

#include "base/MainLoop.h"
#include "base/Observable.h"
#include "kit/system/SystemPermission.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

// The statuses of a chosen list of permissions, read at creation, whenever the application
// becomes active, after each request made through it, and once a second while a poll runs.
// Main thread.
class PermissionsMonitor {
public:
    using Statuses = std::map<SystemPermission, PermissionStatus>;

    static constexpr auto kPollInterval = std::chrono::seconds(1);
    static constexpr int kMaxPollAttempts = 180;

    // `becameActive` is told when the application becomes active.
    explicit PermissionsMonitor(std::vector<SystemPermission> permissions);
    PermissionsMonitor(std::vector<SystemPermission> permissions, base::Signal<>& becameActive);
    ~PermissionsMonitor();
    PermissionsMonitor(const PermissionsMonitor&) = delete;
    PermissionsMonitor& operator=(const PermissionsMonitor&) = delete;

    const std::vector<SystemPermission>& permissions() const { return permissions_; }
    const Statuses& statuses() const { return statuses_.get(); }
    // Tells of every change of `statuses()`.
    [[nodiscard]] base::Subscription subscribe(std::function<void(const Statuses&)> changed)
    {
        return statuses_.subscribe(std::move(changed));
    }

    void refresh();
    // The recorded status, else the live one.
    PermissionStatus status(SystemPermission permission) const;
    bool isGranted(SystemPermission permission) const
    {
        return status(permission) == PermissionStatus::granted;
    }
    std::vector<SystemPermission> missing() const;
    bool allGranted() const { return missing().empty(); }

    // Asks or opens the settings in a main-thread task, then refreshes and, while the permission
    // is missing, polls until it is granted; `done` follows the refresh. Returns at once.
    void requestOrOpenSettings(SystemPermission permission, std::function<void()> done = {});
    // Replaces the running poll by one that stops when `target` is granted (without a target:
    // when nothing is missing), or after 180 attempts.
    void watch(std::optional<SystemPermission> target);
    bool isPolling() const;

private:
    class Poll;

    std::vector<SystemPermission> permissions_;
    base::Observable<Statuses> statuses_;
    std::unique_ptr<Poll> poll_;
    uint64_t pollGeneration_ = 0;
    base::Subscription observer_;
    // Tasks that outlive the monitor find it gone through this.
    std::shared_ptr<PermissionsMonitor*> self_;
};

} // namespace orvane
