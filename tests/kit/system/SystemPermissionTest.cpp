/*
 * Checks the ids, statuses and request flow of the system permissions against simulated privacy
 * access, in-memory defaults and a virtual clock. A first request stores a mark in the defaults,
 * asks the access object and, if the permission is still missing after a wait, opens the settings
 * pane. A mark from an earlier request leads straight to the pane. Each test gets fresh access and
 * defaults from the fixture, so marks and states do not carry over.
 */
#include "kit/system/SystemPermission.h"

#include "tests/kit/system/SystemFixture.h"

using namespace std::chrono_literals;
using orvane::PermissionStatus;
using orvane::SystemPermission;
using platform::Privacy;
using platform::PrivacyState;

namespace {
using SystemPermissionTest = test::SystemTest;
using Messages = std::vector<std::string>;
} // namespace

TEST_F(SystemPermissionTest, CasesAndIds)
{
    struct Case {
        SystemPermission permission;
        const char* id;
    };
    // Listed in the order of allCases, because the loop compares the two by index.
    const Case cases[] = {
        {SystemPermission::accessibility, "accessibility"},
        {SystemPermission::postEvents, "postEvents"},
        {SystemPermission::inputMonitoring, "inputMonitoring"},
        {SystemPermission::microphone, "microphone"},
        {SystemPermission::screenRecording, "screenRecording"},
        {SystemPermission::speechRecognition, "speechRecognition"},
    };
    // Stops the test on a mismatch, since the loop indexes allCases by the length of this table.
    ASSERT_EQ(SystemPermission::allCases().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(SystemPermission::allCases()[i], c.permission);
        EXPECT_EQ(c.permission.id(), c.id);
        EXPECT_EQ(SystemPermission::fromID(c.id), c.permission);
    }
    EXPECT_EQ(SystemPermission::fromID("camera"), std::nullopt);
    // Two permissions share one title, so a title cannot identify a permission; the id can.
    EXPECT_EQ(SystemPermission::accessibility.title(), SystemPermission::postEvents.title());
}

TEST_F(SystemPermissionTest, SharedTitleButSeparateFlagsAndChecks)
{
    access.states[Privacy::accessibility] = PrivacyState::granted;
    // The mark is stored under the permission's own id, so accessibility stays unmarked despite
    // the shared title.
    SystemPermission::postEvents.markRequested();
    EXPECT_TRUE(SystemPermission::accessibility.isGranted());
    EXPECT_FALSE(SystemPermission::postEvents.isGranted());
    EXPECT_TRUE(SystemPermission::postEvents.wasRequested());
    EXPECT_FALSE(SystemPermission::accessibility.wasRequested());
    EXPECT_TRUE(defaults.boolValue("orvanekit.permission.requested.postEvents"));
}

TEST_F(SystemPermissionTest, OnlyPermissionsThatWaitForAnAnswerCanBeUndecided)
{
    for (const SystemPermission& permission : SystemPermission::allCases()) {
        // The cast relies on permission values and Privacy enumerators having the same numbers;
        // reordering either one would set the wrong state here.
        access.states[static_cast<Privacy>(permission.value())] = PrivacyState::notDetermined;
        bool waits
            = permission == SystemPermission::microphone || permission == SystemPermission::speechRecognition;
        // The same raw state gives two results: microphone and speech recognition report it as
        // undecided, the other permissions as denied.
        EXPECT_EQ(permission.status(), waits ? PermissionStatus::notDetermined : PermissionStatus::denied)
            << permission.id();
    }
}

TEST_F(SystemPermissionTest, StatusIsReadAnewEachTime)
{
    EXPECT_EQ(SystemPermission::inputMonitoring.status(), PermissionStatus::denied);
    access.states[Privacy::inputMonitoring] = PrivacyState::granted;
    // The second call sees the new state without any refresh, so the status is not cached between
    // calls.
    EXPECT_EQ(SystemPermission::inputMonitoring.status(), PermissionStatus::granted);
}

TEST_F(SystemPermissionTest, GrantedPermissionAsksNothing)
{
    access.states[Privacy::inputMonitoring] = PrivacyState::granted;
    bool done = false;
    SystemPermission::inputMonitoring.requestOrOpenSettings([&] { done = true; });
    // Goes well past the 1.5 second wait, so a pane opened late would be noticed too.
    loop.advance(5s);
    EXPECT_TRUE(done);
    EXPECT_TRUE(access.requests.empty());
    EXPECT_TRUE(access.openedSettings.empty());
    // The mark stands for a request that was really made; finding the permission granted does not
    // set it.
    EXPECT_FALSE(SystemPermission::inputMonitoring.wasRequested());
    EXPECT_TRUE(logMessages().empty());
}

TEST_F(SystemPermissionTest, DeniedAfterAnEarlierRequestOpensThePaneAtOnce)
{
    SystemPermission::inputMonitoring.markRequested();
    bool done = false;
    SystemPermission::inputMonitoring.requestOrOpenSettings([&] { done = true; });
    // The clock has not moved: with an earlier mark the pane opens and the callback runs within
    // the call itself.
    EXPECT_TRUE(done);
    EXPECT_TRUE(access.requests.empty());
    EXPECT_EQ(access.openedSettings, (std::vector<Privacy>{Privacy::inputMonitoring}));
    EXPECT_EQ(logMessages(), (Messages{"Разрешение «inputMonitoring»: открываю настройки системы"}));
}

TEST_F(SystemPermissionTest, NeverRequestedAsksWaitsAndThenOpensThePane)
{
    bool done = false;
    SystemPermission::inputMonitoring.requestOrOpenSettings([&] { done = true; });
    // The mark, the request and its log line are all there before the loop runs; only the settings
    // pane has to wait.
    EXPECT_TRUE(SystemPermission::inputMonitoring.wasRequested());
    EXPECT_EQ(access.requests, (std::vector<Privacy>{Privacy::inputMonitoring}));
    EXPECT_EQ(logMessages(), (Messages{"Разрешение «inputMonitoring»: запрос"}));

    // Tests both sides of the limit: nothing at 1499 ms, pane and callback at 1500 ms.
    loop.advance(1499ms);
    EXPECT_FALSE(done);
    EXPECT_TRUE(access.openedSettings.empty());
    loop.advance(1ms);
    EXPECT_TRUE(done);
    EXPECT_EQ(access.openedSettings, (std::vector<Privacy>{Privacy::inputMonitoring}));
    EXPECT_EQ(logMessages(),
        (Messages{"Разрешение «inputMonitoring»: запрос",
            "Разрешение «inputMonitoring»: открываю настройки системы"}));
}

TEST_F(SystemPermissionTest, GrantedDuringTheWaitOpensNothing)
{
    SystemPermission::accessibility.requestOrOpenSettings();
    // Granted after the request but before the wait ends. The status is read again after the wait,
    // so the pane stays closed.
    access.states[Privacy::accessibility] = PrivacyState::granted;
    loop.advance(2s);
    EXPECT_TRUE(access.openedSettings.empty());
}

TEST_F(SystemPermissionTest, RequestGrantedAtOnceEndsWithoutWaiting)
{
    access.grantOnRequest = true;
    bool done = false;
    SystemPermission::screenRecording.requestOrOpenSettings([&] { done = true; });
    EXPECT_TRUE(done);
    // No timer is left, so the wait was skipped and not merely cut short.
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(SystemPermissionTest, RefusedMicrophoneEndsWithoutTheSettings)
{
    // The permission must be undecided for the user to be asked; the default state would read as
    // denied.
    access.states[Privacy::microphone] = PrivacyState::notDetermined;
    // Keeps the answer back until answerPending, so the state between question and answer can be
    // observed.
    access.holdAnswers = true;
    bool done = false;
    SystemPermission::microphone.requestOrOpenSettings([&] { done = true; });
    EXPECT_FALSE(done); // waiting for the user's answer
    access.answerPending(false);
    EXPECT_TRUE(done);
    // A refusal just given by the user must not lead to the pane, not even after a delay.
    loop.advance(5s);
    EXPECT_TRUE(access.openedSettings.empty());
}

TEST_F(SystemPermissionTest, OpenSettingsOfANeverRequestedMissingPermissionRequestsFirst)
{
    SystemPermission::screenRecording.openSettings();
    EXPECT_TRUE(SystemPermission::screenRecording.wasRequested());
    EXPECT_EQ(access.requests, (std::vector<Privacy>{Privacy::screenRecording}));
    // The pane is open without any clock advance: unlike requestOrOpenSettings, this call does not
    // wait after its request.
    EXPECT_EQ(access.openedSettings, (std::vector<Privacy>{Privacy::screenRecording}));
    // The quiet request writes no request line.
    EXPECT_EQ(logMessages(), (Messages{"Разрешение «screenRecording»: открываю настройки системы"}));
}

TEST_F(SystemPermissionTest, OpenSettingsOfAGrantedPermissionOnlyOpens)
{
    access.states[Privacy::screenRecording] = PrivacyState::granted;
    SystemPermission::screenRecording.openSettings();
    // No mark was set beforehand, so it is the grant alone that suppresses the request here.
    EXPECT_TRUE(access.requests.empty());
    EXPECT_EQ(access.openedSettings.size(), 1u);
}

TEST_F(SystemPermissionTest, OpenSettingsWithoutAPaneOnThisDesktopOnlyLogs)
{
    access.hasSettings = false;
    // With the mark set, no request is made first, which leaves the opening attempt alone to be
    // checked.
    SystemPermission::accessibility.markRequested();
    SystemPermission::accessibility.openSettings();
    // The line is logged even though there is no pane to open, so it records the attempt and not
    // its success.
    EXPECT_EQ(logMessages(), (Messages{"Разрешение «accessibility»: открываю настройки системы"}));
}
