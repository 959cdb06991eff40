#include "platform/permissions/PrivacyAccess.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/platform_x11/X11TestEnvironment.h"
#include "tests/support/Requirement.h"

#include <systemd/sd-bus.h>

using platform::Privacy;
using platform::PrivacyState;

namespace {

// Sets the session's accessibility switch as a desktop's settings would; whether the bus took it.
bool setAccessibilitySwitch(bool on)
{
    sd_bus* session = nullptr;
    if (sd_bus_open_user(&session) < 0)
        return false;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int set = sd_bus_set_property(
        session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", "IsEnabled", &error, "b", int(on));
    sd_bus_error_free(&error);
    sd_bus_unref(session);
    return set >= 0;
}

} // namespace

// Linux has no privacy pane: "Open Settings" for accessibility turns the session's switch on,
// on the private session bus with its accessibility bus.
TEST(LinuxPrivacyAccessX11, OpeningAccessibilitySettingsTurnsTheSessionsSwitchOn)
{
    LEXORA_REQUIRE(!test::x11TestEnvironment().busAddress().empty(), "dbus-daemon is not available");
    LEXORA_REQUIRE(setAccessibilitySwitch(false), "the accessibility bus did not start");
    platform::LinuxPrivacyAccess access(nullptr);
    ASSERT_EQ(access.state(Privacy::accessibility), PrivacyState::denied);
    EXPECT_TRUE(access.openSettings(Privacy::accessibility));
    EXPECT_EQ(access.state(Privacy::accessibility), PrivacyState::granted);
    EXPECT_FALSE(access.openSettings(Privacy::postEvents)) << "nothing to open or turn on for XTest";
}
