/*
 * Runs throwaway D-Bus daemons and plays the accessibility launcher on them, to check when
 * LinuxPrivacyAccess reports accessibility as granted. A test starts the session bus and points
 * DBUS_SESSION_BUS_ADDRESS at it, then puts a launcher on that bus which hands out the address of
 * a second bus. The access object is asked before, during and after changes to the launcher, its
 * switch or the session itself. Signals reach their listeners asynchronously, so where a kept
 * answer could be stale the tests first wait on LauncherNews, a separate listener, before asking
 * again.
 */
#include "platform/permissions/PrivacyAccess.h"
#include "tests/support/Requirement.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <thread>
#include <unistd.h>

using platform::Privacy;
using platform::PrivacyState;

namespace {

// A private message bus; `address()` is empty when dbus-daemon could not start.
class PrivateBus {
public:
    // Starts dbus-daemon as a child and learns its address through a pipe, which the daemon writes
    // to once it is listening. Returning from here with an address therefore means that clients
    // can connect at once. On any failure the address stays empty, which callers test instead of
    // catching an error.
    PrivateBus()
    {
        // No service directories: nothing on this bus starts on demand.
        config_.write("bus.conf",
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
            "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
            "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
            "</busconfig>\n");
        std::string configArgument = "--config-file=" + (config_ / "bus.conf").string();
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            // The write end is left open across exec on purpose: the daemon is told its descriptor
            // number and prints the address there.
            std::string printAddress = "--print-address=" + std::to_string(fds[1]);
            ::execlp("dbus-daemon", "dbus-daemon", configArgument.c_str(), "--nofork", printAddress.c_str(),
                static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        char buffer[512] = {};
        // Blocks until the daemon prints its address. The parent has closed its own write end by
        // now, so if exec fails and the child exits with 127, the pipe reaches its end and read
        // returns 0 rather than hanging.
        ssize_t got = pid_ > 0 ? ::read(fds[0], buffer, sizeof buffer - 1) : -1;
        ::close(fds[0]);
        if (got > 0) {
            address_.assign(buffer, size_t(got));
            // The daemon ends the address with a newline, which must not end up in the environment
            // variable or in sd-bus.
            while (!address_.empty() && address_.back() == '\n')
                address_.pop_back();
        }
    }
    ~PrivateBus()
    {
        // After a failed pipe or fork pid_ is -1, and kill with -1 would signal every process this
        // user may signal. Waiting for the child means the bus is really gone when the destructor
        // returns.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& address() const { return address_; }

private:
    // Members are destroyed after the destructor's body, so the configuration outlives the daemon
    // that was started from it.
    test::TempDir config_;
    pid_t pid_ = -1;
    std::string address_;
};

// A session bus, the process's own, with an accessibility bus beside it.
struct Session {
    Session()
    {
        // The variable is changed only when both daemons are up. Create the Session before the
        // object under test, so that the latter finds this bus and not the developer's.
        if (ready())
            setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().c_str(), 1);
    }
    bool ready() const { return !bus.address().empty() && !accessibility.address().empty(); }

    PrivateBus bus;
    PrivateBus accessibility;
};

// Plays the accessibility launcher: answers org.a11y.Bus.GetAddress on the session bus.
class AccessibilityLauncher {
public:
    // Connects, registers both interfaces and only then asks for the name, so whoever finds
    // org.a11y.Bus also finds its objects. With flags 0 the request fails if another connection
    // still owns the name, so an earlier launcher must be destroyed first. Any failing step leaves
    // ready_ false and no thread running.
    AccessibilityLauncher(const std::string& sessionAddress, std::string answer, bool enabled)
        : answer_(std::move(answer))
        , enabled_(enabled)
    {
        if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, sessionAddress.c_str()) < 0
            || sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0
            || sd_bus_add_object_vtable(bus_, nullptr, "/org/a11y/bus", "org.a11y.Bus", kVtable, this) < 0
            || sd_bus_add_object_vtable(
                   bus_, nullptr, "/org/a11y/bus", "org.a11y.Status", kStatusVtable, &enabled_)
                < 0
            || sd_bus_request_name(bus_, "org.a11y.Bus", 0) < 0)
            return;
        ready_ = true;
        // From here until the join the connection and enabled_ belong to this thread; an sd-bus
        // connection must not be used from two threads at once.
        thread_ = std::thread([this] {
            while (!stop_) {
                int processed = sd_bus_process(bus_, nullptr);
                // Zero means nothing is pending, so the thread sleeps for up to 50 ms. That limit
                // also bounds how long a quiet launcher takes to notice stop_.
                if (processed == 0)
                    sd_bus_wait(bus_, 50'000);
                else if (processed < 0)
                    break;
            }
        });
    }
    ~AccessibilityLauncher()
    {
        // The thread has to end before the connection is closed under it. Closing gives up the
        // name, which the bus announces with NameOwnerChanged. After a failed setup there is no
        // thread to join.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        sd_bus_flush_close_unref(bus_);
    }
    bool ready() const { return ready_; }

private:
    static int getAddress(sd_bus_message* call, void* self, sd_bus_error*)
    {
        return sd_bus_reply_method_return(
            call, "s", static_cast<AccessibilityLauncher*>(self)->answer_.c_str());
    }

    // As the real launcher does, a change is told to the session.
    static int setEnabled(sd_bus* bus, const char* path, const char* interface, const char* property,
        sd_bus_message* value, void* enabled, sd_bus_error*)
    {
        // The userdata is &enabled_, so the new value is stored straight into the launcher's
        // field; "b" is read into an int. A negative return becomes an error reply to the caller.
        int read = sd_bus_message_read(value, "b", static_cast<int*>(enabled));
        if (read < 0)
            return read;
        return sd_bus_emit_properties_changed(bus, path, interface, property, nullptr);
    }

    static constexpr sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("GetAddress", "", "s", getAddress, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    // With no getter given, sd-bus reads the property at userdata plus offset 0. That is why this
    // table is registered with &enabled_, while the method table gets the launcher itself.
    static constexpr sd_bus_vtable kStatusVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_WRITABLE_PROPERTY("IsEnabled", "b", nullptr, setEnabled, 0,
            SD_BUS_VTABLE_UNPRIVILEGED | SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_VTABLE_END,
    };

    std::string answer_;
    // sd-bus reads the property in place, as a C int.
    int enabled_ = 0;
    sd_bus* bus_ = nullptr;
    bool ready_ = false;
    // Written by the destroying thread and read by the loop, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Sets the launcher's switch as a settings program does, over a connection of its own.
bool setSwitch(const std::string& sessionAddress, bool enabled)
{
    sd_bus* bus = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    // Setting the property waits for the launcher's reply, so true means that the value is stored
    // and the change was emitted before that reply. It does not mean that other listeners have
    // handled the signal; LauncherNews.heard() is for that.
    bool set = sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, sessionAddress.c_str()) >= 0
        && sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0
        && sd_bus_set_property(bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", "IsEnabled", &error,
               "b", int(enabled))
            >= 0;
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(bus);
    return set;
}

// Hears what the launcher tells the session, as the answer's own connection hears it.
class LauncherNews {
public:
    explicit LauncherNews(const std::string& sessionAddress)
    {
        // Adding a match waits for the daemon to confirm it, so whatever happens after
        // construction is counted and whatever came before is not. One match hears changes of the
        // switch, the other hears the launcher's name being taken or released; both add to the
        // same counter.
        ready_ = sd_bus_new(&bus_) >= 0 && sd_bus_set_address(bus_, sessionAddress.c_str()) >= 0
            && sd_bus_set_bus_client(bus_, 1) >= 0 && sd_bus_start(bus_) >= 0
            && sd_bus_add_match(bus_, nullptr,
                   "type='signal',path='/org/a11y/bus',interface='org.freedesktop.DBus.Properties',"
                   "member='PropertiesChanged',arg0='org.a11y.Status'",
                   onNews, &heard_)
                >= 0
            && sd_bus_add_match(bus_, nullptr,
                   "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                   "member='NameOwnerChanged',arg0='org.a11y.Bus'",
                   onNews, &heard_)
                >= 0;
    }
    ~LauncherNews() { sd_bus_flush_close_unref(bus_); }
    // The matches hold the address of heard_ and the destructor drops the connection, so a copy
    // would release it twice.
    LauncherNews(const LauncherNews&) = delete;
    LauncherNews& operator=(const LauncherNews&) = delete;

    // Waits until `count` pieces of news have come in all, then for a round trip to the bus
    // daemon: by its answer the daemon has passed them on to every other listener too.
    bool heard(int count)
    {
        // The count runs from construction, not from the previous call: a test that has waited for
        // 1 asks for 2 next. The 30 seconds cover the whole wait, so unrelated messages do not
        // extend it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ready_ && heard_ < count) {
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline - std::chrono::steady_clock::now());
            // Handles one step at a time; only when nothing is pending does it wait, for no longer
            // than the time left.
            int processed = sd_bus_process(bus_, nullptr);
            if (left.count() <= 0 || processed < 0
                || (processed == 0 && sd_bus_wait(bus_, uint64_t(left.count())) < 0))
                return false;
        }
        sd_bus_error error = SD_BUS_ERROR_NULL;
        bool answered = ready_
            && sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                   "org.freedesktop.DBus.Peer", "Ping", &error, nullptr, "")
                >= 0;
        sd_bus_error_free(&error);
        return answered;
    }

private:
    static int onNews(sd_bus_message*, void* heard, sd_bus_error*)
    {
        ++*static_cast<int*>(heard);
        // Zero lets sd-bus go on to further handlers; a positive value would stop at this one.
        return 0;
    }

    sd_bus* bus_ = nullptr;
    bool ready_ = false;
    int heard_ = 0;
};

} // namespace

TEST(AccessibilityBus, GrantedWhenTheBusAnswersAndApplicationsExposeThemselves)
{
    Session session;
    LEXORA_REQUIRE(session.ready(), "dbus-daemon is not available");
    platform::LinuxPrivacyAccess access;
    // Listens before the first launcher exists, since its taking of the name is the first of the
    // three pieces of news counted below.
    LauncherNews news(session.bus.address());

    // Nobody on the session bus knows the accessibility bus.
    EXPECT_EQ(access.state(Privacy::accessibility), PrivacyState::denied);
    {
        AccessibilityLauncher launcher(session.bus.address(), session.accessibility.address(), true);
        ASSERT_TRUE(launcher.ready());
        EXPECT_EQ(access.state(Privacy::accessibility), PrivacyState::granted);
    }
    {
        // The launcher that answered has gone; this one names a bus that is not there.
        AccessibilityLauncher launcher(session.bus.address(), "unix:path=/nonexistent/at-spi-bus", true);
        ASSERT_TRUE(launcher.ready());
        // The first launcher took the name and let it go, and this one took it.
        ASSERT_TRUE(news.heard(3));
        EXPECT_EQ(access.state(Privacy::accessibility), PrivacyState::denied);
    }
    {
        // The bus answers, but Qt and Chromium applications expose nothing until it is enabled.
        AccessibilityLauncher launcher(session.bus.address(), session.accessibility.address(), false);
        ASSERT_TRUE(launcher.ready());
        EXPECT_EQ(access.state(Privacy::accessibility), PrivacyState::denied);
        std::optional<bool> answer;
        // The callback is expected to run before request() returns: the answer is checked on the
        // next line without waiting. The state is then asked again, so a bare "yes" without the
        // switch turned on would not pass.
        access.request(Privacy::accessibility, [&](bool granted) { answer = granted; });
        EXPECT_EQ(answer, true);
        EXPECT_EQ(access.state(Privacy::accessibility), PrivacyState::granted);
    }
}

TEST(AccessibilityBus, ANewSessionIsAskedOnceTheOldOneIsGone)
{
    PrivateBus accessibility;
    // Held by pointer so that this daemon can be ended in mid-test. The accessibility bus keeps
    // running throughout, so the denial below comes from the loss of the session bus alone.
    auto first = std::make_unique<PrivateBus>();
    PrivateBus second;
    LEXORA_REQUIRE(!first->address().empty() && !second.address().empty() && !accessibility.address().empty(),
        "dbus-daemon is not available");
    setenv("DBUS_SESSION_BUS_ADDRESS", first->address().c_str(), 1);
    platform::LinuxPrivacyAccess access;
    {
        AccessibilityLauncher launcher(first->address(), accessibility.address(), true);
        ASSERT_TRUE(launcher.ready());
        EXPECT_EQ(access.state(Privacy::accessibility), PrivacyState::granted);
    }
    // The session's bus ends while the answer's connection is kept; a new session starts.
    first.reset();
    EXPECT_EQ(access.state(Privacy::accessibility), PrivacyState::denied);
    setenv("DBUS_SESSION_BUS_ADDRESS", second.address().c_str(), 1);
    // The same access object must find the new session through the changed variable; it is not
    // built anew.
    AccessibilityLauncher launcher(second.address(), accessibility.address(), true);
    ASSERT_TRUE(launcher.ready());
    EXPECT_EQ(access.state(Privacy::accessibility), PrivacyState::granted);
}

TEST(AccessibilityBus, TheSwitchTurnedOffOrOnCountsAtTheNextQuestion)
{
    Session session;
    LEXORA_REQUIRE(session.ready(), "dbus-daemon is not available");
    platform::LinuxPrivacyAccess access;
    AccessibilityLauncher launcher(session.bus.address(), session.accessibility.address(), true);
    ASSERT_TRUE(launcher.ready());
    EXPECT_EQ(access.state(Privacy::accessibility), PrivacyState::granted);
    // Asked twice so that the second answer comes after a working one already exists, which is the
    // situation the switch is then changed in.
    EXPECT_EQ(access.state(Privacy::accessibility), PrivacyState::granted);

    // Turned off by another program while the working answer is kept.
    LauncherNews news(session.bus.address());
    // The listener was made after the launcher took its name, so this change is news 1 and turning
    // the switch on again is news 2.
    ASSERT_TRUE(setSwitch(session.bus.address(), false));
    ASSERT_TRUE(news.heard(1));
    EXPECT_EQ(access.state(Privacy::accessibility), PrivacyState::denied);
    ASSERT_TRUE(setSwitch(session.bus.address(), true));
    ASSERT_TRUE(news.heard(2));
    EXPECT_EQ(access.state(Privacy::accessibility), PrivacyState::granted);
}
