/*
 * Checks how the monitor records permission statuses, refreshes them and polls for a grant. States
 * come from simulated privacy access and time from a virtual clock: a test changes a state, then
 * emits the activation signal, calls refresh or advances the clock, and looks at what the monitor
 * has recorded. A poll reads once per second on that clock. It ends on a grant, after its last
 * attempt, when another poll replaces it, or together with the monitor.
 */
#include "kit/system/PermissionsMonitor.h"

#include "tests/kit/system/SystemFixture.h"

using namespace std::chrono_literals;
using orvane::PermissionsMonitor;
using orvane::PermissionStatus;
using orvane::SystemPermission;
using platform::Privacy;
using platform::PrivacyState;

namespace {

class PermissionsMonitorTest : public test::SystemTest {
protected:
    // Belongs to the fixture, so it outlives the monitors that the test bodies create and that
    // subscribe to it.
    base::Signal<> becameActive;
};

} // namespace

TEST_F(PermissionsMonitorTest, ReadsEveryWatchedStatusAtCreation)
{
    // Set before the monitor is built, because the first reading happens in the constructor. Input
    // monitoring is left unset and reads as denied.
    access.states[Privacy::accessibility] = PrivacyState::granted;
    PermissionsMonitor monitor(
        {SystemPermission::accessibility, SystemPermission::inputMonitoring}, becameActive);
    EXPECT_EQ(monitor.statuses(),
        (PermissionsMonitor::Statuses{{SystemPermission::accessibility, PermissionStatus::granted},
            {SystemPermission::inputMonitoring, PermissionStatus::denied}}));
    EXPECT_EQ(monitor.missing(), (std::vector<SystemPermission>{SystemPermission::inputMonitoring}));
    EXPECT_FALSE(monitor.allGranted());
}

TEST_F(PermissionsMonitorTest, EmptyListIsAllGrantedAndUnwatchedPermissionsAreLive)
{
    PermissionsMonitor monitor({}, becameActive);
    // With nothing watched there is nothing missing, so the answer is true although the access
    // object grants nothing.
    EXPECT_TRUE(monitor.allGranted());
    EXPECT_TRUE(monitor.missing().empty());
    EXPECT_EQ(monitor.status(SystemPermission::postEvents), PermissionStatus::denied);
    access.states[Privacy::postEvents] = PrivacyState::granted;
    // No refresh comes between the change and this line: a permission outside the watched list is
    // read directly, not from the record.
    EXPECT_EQ(monitor.status(SystemPermission::postEvents), PermissionStatus::granted);
}

TEST_F(PermissionsMonitorTest, RecordedStatusLagsUntilTheNextRefresh)
{
    PermissionsMonitor monitor({SystemPermission::accessibility}, becameActive);
    access.states[Privacy::accessibility] = PrivacyState::granted;
    // The access object already says granted, but a watched permission answers from the record
    // made at creation.
    EXPECT_EQ(monitor.status(SystemPermission::accessibility), PermissionStatus::denied);
    // The activation signal makes the monitor refresh, which brings the grant into the record.
    becameActive.emit();
    EXPECT_TRUE(monitor.allGranted());
}

TEST_F(PermissionsMonitorTest, RefreshNotifiesOncePerChangedStatusOnly)
{
    PermissionsMonitor monitor(
        {SystemPermission::accessibility, SystemPermission::inputMonitoring}, becameActive);
    int notified = 0;
    auto subscription = monitor.subscribe([&](const auto&) { ++notified; });
    // Nothing has changed since creation, so this refresh must stay silent.
    monitor.refresh();
    EXPECT_EQ(notified, 0);
    access.states[Privacy::inputMonitoring] = PrivacyState::granted;
    monitor.refresh();
    // Two permissions are watched but only one changed, hence one notification and not two.
    EXPECT_EQ(notified, 1);
}

TEST_F(PermissionsMonitorTest, RequestThatLeavesThePermissionMissingPollsUntilGranted)
{
    PermissionsMonitor monitor({SystemPermission::inputMonitoring}, becameActive);
    monitor.requestOrOpenSettings(SystemPermission::inputMonitoring);
    EXPECT_TRUE(access.requests.empty()); // a task: nothing before the loop runs it
    // Runs the queued task as far as the request. The permission stays denied, so the task then
    // waits on a timer.
    loop.drain();
    EXPECT_EQ(access.requests.size(), 1u);
    loop.advance(1500ms); // the wait before the settings pane
    EXPECT_EQ(access.openedSettings.size(), 1u);
    EXPECT_TRUE(monitor.isPolling());

    loop.advance(10s);
    EXPECT_TRUE(monitor.isPolling());
    access.states[Privacy::inputMonitoring] = PrivacyState::granted;
    // Taken just before the next attempt, so that the reads of the final phase can be counted
    // alone.
    int reads = access.reads[Privacy::inputMonitoring];
    loop.advance(1s);
    EXPECT_FALSE(monitor.isPolling());
    EXPECT_TRUE(monitor.allGranted());
    loop.advance(10s);
    // One read found the grant and ended the poll; the ten further seconds added none.
    EXPECT_EQ(access.reads[Privacy::inputMonitoring], reads + 1);
}

TEST_F(PermissionsMonitorTest, PollGivesUpAfter180Attempts)
{
    PermissionsMonitor monitor({SystemPermission::accessibility}, becameActive);
    // Creation already read the status, so the attempts are counted from this baseline.
    int before = access.reads[Privacy::accessibility];
    monitor.watch(SystemPermission::accessibility);
    // One attempt a second gives 179 reads here and the 180th one second later, which is the last.
    // The 60 seconds after that must add none.
    loop.advance(179s);
    EXPECT_TRUE(monitor.isPolling());
    loop.advance(1s);
    EXPECT_FALSE(monitor.isPolling());
    EXPECT_EQ(access.reads[Privacy::accessibility] - before, 180);
    loop.advance(60s);
    EXPECT_EQ(access.reads[Privacy::accessibility] - before, 180);
}

TEST_F(PermissionsMonitorTest, PollWithoutTargetStopsWhenNothingIsMissing)
{
    PermissionsMonitor monitor(
        {SystemPermission::accessibility, SystemPermission::inputMonitoring}, becameActive);
    // Without a target the poll goes on until no watched permission is missing, so the first grant
    // below is not enough to stop it.
    monitor.watch(std::nullopt);
    access.states[Privacy::accessibility] = PrivacyState::granted;
    loop.advance(3s);
    EXPECT_TRUE(monitor.isPolling());
    access.states[Privacy::inputMonitoring] = PrivacyState::granted;
    loop.advance(1s);
    EXPECT_FALSE(monitor.isPolling());
}

TEST_F(PermissionsMonitorTest, SecondRequestReplacesTheRunningPoll)
{
    PermissionsMonitor monitor(
        {SystemPermission::accessibility, SystemPermission::inputMonitoring}, becameActive);
    monitor.requestOrOpenSettings(SystemPermission::accessibility);
    // Two seconds cover the 1.5 second wait before the settings pane, so the first poll is running
    // by now.
    loop.advance(2s);
    ASSERT_TRUE(monitor.isPolling());
    monitor.requestOrOpenSettings(SystemPermission::inputMonitoring);
    loop.advance(2s);

    // Only the new poll runs: its target decides, the old one's grant does not stop it.
    access.states[Privacy::accessibility] = PrivacyState::granted;
    // Two more attempts pass with accessibility granted. A surviving first poll, or one without a
    // target, would behave differently from the one expected here, which waits for input
    // monitoring.
    loop.advance(2s);
    EXPECT_TRUE(monitor.isPolling());
    access.states[Privacy::inputMonitoring] = PrivacyState::granted;
    loop.advance(1s);
    EXPECT_FALSE(monitor.isPolling());
}

TEST_F(PermissionsMonitorTest, GoneMonitorEndsItsTasksQuietly)
{
    // Held by pointer so that the test can destroy the monitor in the middle of its task.
    auto monitor = std::make_unique<PermissionsMonitor>(
        std::vector<SystemPermission>{SystemPermission::inputMonitoring}, becameActive);
    monitor->requestOrOpenSettings(SystemPermission::inputMonitoring);
    // The request has been made and the wait for the settings pane is pending when the monitor
    // goes.
    loop.drain();
    monitor.reset();
    loop.advance(10s);
    // Emitting after the monitor is gone must reach nobody; the count below confirms that its
    // subscription was removed.
    becameActive.emit();
    EXPECT_EQ(becameActive.subscriberCount(), 0u);
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(PermissionsMonitorTest, ObserverThatStartsAPollDuringAPollsRefreshReplacesIt)
{
    PermissionsMonitor monitor({SystemPermission::accessibility}, becameActive);
    monitor.watch(SystemPermission::accessibility);
    // Lets the observer start a new poll once only, whatever further notifications arrive.
    bool restarted = false;
    auto subscription = monitor.subscribe([&](const auto&) {
        if (!restarted) {
            restarted = true;
            monitor.watch(std::nullopt);
        }
    });
    access.states[Privacy::accessibility] = PrivacyState::granted;
    loop.advance(1s); // the refresh sees the grant and tells the observer, which replaces the poll
    EXPECT_TRUE(restarted);
    // The old poll is still inside its own refresh when it is replaced. When it finishes, it must
    // not stop the new one.
    EXPECT_TRUE(monitor.isPolling());
    // The new poll has no target and nothing is missing any more, so its first attempt ends it.
    loop.advance(1s);
    EXPECT_FALSE(monitor.isPolling());
}
