/*
 * Checks what LinuxPrivacyAccess reports with an X server, without one, and without a reachable
 * session bus. Tests pass either an Xvfb display or null, and change the environment before
 * building the access object. The answers to state, request, obstacle and openSettings are then
 * compared.
 */
#include "platform/permissions/PrivacyAccess.h"

#include <cstdlib>
#include <string>

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "tests/support/Requirement.h"
#include "tests/support/XvfbServer.h"

using platform::Privacy;
using platform::PrivacyState;

TEST(LinuxPrivacyAccess, ReportsWhatTheXServerOffers)
{
    test::XvfbServer server;
    LEXORA_REQUIRE(server.display(), "Xvfb is not available");
    platform::LinuxPrivacyAccess access(server.display());
    // Xvfb carries XTEST and XInput.
    EXPECT_EQ(access.state(Privacy::postEvents), PrivacyState::granted);
    EXPECT_EQ(access.state(Privacy::inputMonitoring), PrivacyState::granted);
    EXPECT_EQ(access.state(Privacy::screenRecording), PrivacyState::granted);
    // Denied even with a working X server.
    EXPECT_EQ(access.state(Privacy::speechRecognition), PrivacyState::denied);
}

TEST(LinuxPrivacyAccess, RequestAnswersTheStateAndThereIsNoSettingsPane)
{
    // Asking for accessibility turns it on for the session: keep the developer's session out of it.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/session-bus", 1);
    platform::LinuxPrivacyAccess access(nullptr);
    for (Privacy privacy : {Privacy::accessibility, Privacy::postEvents, Privacy::inputMonitoring,
             Privacy::microphone, Privacy::screenRecording, Privacy::speechRecognition}) {
        std::optional<bool> answer;
        access.request(privacy, [&](bool granted) { answer = granted; });
        // The callback must have run by the time request() returns. Its answer then has to agree
        // with state(), whichever way this machine decides, so the test needs no microphone or X
        // server.
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, access.state(privacy) == PrivacyState::granted);
        EXPECT_FALSE(access.openSettings(privacy));
        EXPECT_NE(access.state(privacy), PrivacyState::notDetermined);
    }
}

// A session without its bus has no accessibility bus to turn on: the reason the user is told.
TEST(LinuxPrivacyAccess, WithoutASessionBusAccessibilityHasNoBus)
{
    for (const char* address : {"unix:path=/nonexistent/session-bus", ""}) {
        SCOPED_TRACE(address);
        setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        // Copied because setenv may invalidate the pointer that getenv returned; afterwards the
        // pointer serves only to tell whether the variable was set. The runtime directory is
        // pointed elsewhere because the user's bus socket is usually found there.
        std::string savedRuntime = runtime ? runtime : "";
        setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
        platform::LinuxPrivacyAccess access(nullptr);
        EXPECT_EQ(access.obstacle(Privacy::accessibility), platform::PrivacyObstacle::noAccessibilityBus);
        // A null display brings no obstacle of its own here, although the state of postEvents is
        // denied without one.
        EXPECT_EQ(access.obstacle(Privacy::postEvents), platform::PrivacyObstacle::none);
        // A variable that was unset is removed again, not left behind as an empty one.
        if (runtime)
            setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
}

TEST(LinuxPrivacyAccess, WithoutAnXServerNothingThatNeedsOneIsGranted)
{
    platform::LinuxPrivacyAccess access(nullptr);
    EXPECT_EQ(access.state(Privacy::postEvents), PrivacyState::denied);
    EXPECT_EQ(access.state(Privacy::inputMonitoring), PrivacyState::denied);
    EXPECT_EQ(access.state(Privacy::screenRecording), PrivacyState::denied);
}
