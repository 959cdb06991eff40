/*
 * Checks the row for one system permission, which shows either an "Allowed" label or a button
 * whose title depends on the status. A test sets up the simulated access, builds a
 * PermissionsMonitor over it and then a row over the monitor. A click asks for the permission or
 * opens the settings, and the outcome is looked at after the fixture's loop has run. The simulated
 * access and the defaults live through all passes of a case loop, so each pass sets what it
 * depends on.
 */
#include "kit/settings_ui/PermissionRow.h"

#include "kit/diagnostics/DiagnosticsTexts.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingsTexts.h"
#include "kit/system/PermissionsMonitor.h"
#include "tests/kit/settings_ui/SettingsUiFixture.h"
#include "tests/kit/system/SystemFixture.h"

#include <QLabel>
#include <QTest>

using orvane::PermissionRow;
using orvane::PermissionsMonitor;
using orvane::SystemPermission;
using platform::Privacy;
using platform::PrivacyState;

namespace {

class PermissionRowTest : public test::SystemTest {
protected:
    // Every monitor here is given this signal, but no test emits it, so a status changes only
    // through clicks and the loop. It has to outlive the monitors, which are locals of the tests.
    base::Signal<> becameActive;
};

} // namespace

TEST_F(PermissionRowTest, ControlFollowsTheStatus)
{
    struct Case {
        const char* name;
        PrivacyState state;
        bool requested;
        const char* button; // nullptr: "Allowed", no button
    };
    // The state alone does not choose the button: denied reads "Open Settings" once the user has
    // been asked, but "Allow" if the request was never made.
    const Case cases[] = {
        {"granted", PrivacyState::granted, true, nullptr},
        {"denied after asking", PrivacyState::denied, true, "Open Settings"},
        {"denied, never asked", PrivacyState::denied, false, "Allow"},
        {"not determined", PrivacyState::notDetermined, false, "Allow"},
    };
    for (const Case& c : cases) {
        access.states[Privacy::accessibility] = c.state;
        // The mark of having asked is kept in the defaults, so clearing them stops one case's
        // markRequested from turning a later "Allow" into "Open Settings".
        defaults.clear();
        if (c.requested)
            SystemPermission::accessibility.markRequested();
        // Built after the state and the mark are in place, since nothing later in the pass prompts
        // another reading.
        PermissionsMonitor monitor({SystemPermission::accessibility}, becameActive);
        PermissionRow row(
            SystemPermission::accessibility, QStringLiteral("Чтобы читать выделенный текст"), monitor);
        row.show();
        EXPECT_EQ(row.allowedLabel()->isVisible(), c.button == nullptr) << c.name;
        EXPECT_EQ(row.button()->isVisible(), c.button != nullptr) << c.name;
        if (c.button) {
            EXPECT_EQ(row.button()->text().toStdString(), orvane::SettingsTexts::localized(c.button))
                << c.name;
        }
    }
}

TEST_F(PermissionRowTest, ShowsTheNewStatusOnceTheMonitorRecordsIt)
{
    PermissionsMonitor monitor({SystemPermission::accessibility}, becameActive);
    PermissionRow row(SystemPermission::accessibility, QStringLiteral("Зачем"), monitor);
    row.show();
    // Set only once the row is up, so the permission is still missing when the button is clicked
    // and the label can appear only through the request.
    access.grantOnRequest = true;
    QTest::mouseClick(row.button(), Qt::LeftButton);
    // The row follows the monitor and not the click itself, so the loop has to run before the
    // label replaces the button.
    loop.drain();
    EXPECT_EQ(access.requests, std::vector<Privacy>{Privacy::accessibility});
    EXPECT_TRUE(row.allowedLabel()->isVisible());
    EXPECT_FALSE(row.button()->isVisible());
}

// "Open Settings" that can neither open nor turn anything on says the step to take instead of
// doing nothing; one that works shows no step.
TEST_F(PermissionRowTest, OpenSettingsThatDoesNothingSaysTheStep)
{
    for (bool works : {false, true}) {
        access.states[Privacy::accessibility] = PrivacyState::denied;
        access.hasSettings = works;
        SystemPermission::accessibility.markRequested();
        PermissionsMonitor monitor({SystemPermission::accessibility}, becameActive);
        PermissionRow row(SystemPermission::accessibility, QStringLiteral("Зачем"), monitor);
        row.show();
        EXPECT_FALSE(row.stepLabel()->isVisible());
        QTest::mouseClick(row.button(), Qt::LeftButton);
        loop.drain();
        // The attempt to open the settings is made in both passes; hasSettings only decides
        // whether it succeeds.
        EXPECT_EQ(access.openedSettings.back(), Privacy::accessibility);
        EXPECT_EQ(row.stepLabel()->isVisible(), !works) << works;
        // The step's text is there in both passes, so its visibility alone tells the user that
        // something failed.
        EXPECT_EQ(row.stepLabel()->text().toStdString(), SystemPermission::accessibility.settingsStep());
    }
}

// "Allow" that cannot grant anything never does nothing visible: without an accessibility bus
// the row says so at once and asks for nothing; a request that came to nothing ends with the
// step to take.
TEST_F(PermissionRowTest, AllowThatCannotGrantSaysWhyInTheRow)
{
    struct Case {
        const char* name;
        platform::PrivacyObstacle obstacle;
        bool asks;
        const char* says;
    };
    // Nothing has been asked in either case, so both start from "Allow". The obstacle decides the
    // path: without a bus no request may be sent, and with none the request goes out but changes
    // nothing.
    const Case cases[] = {
        {"no accessibility bus", platform::PrivacyObstacle::noAccessibilityBus, false,
            "В этом сеансе нет шины специальных возможностей"},
        {"a bus that does not turn it on", platform::PrivacyObstacle::none, true,
            "Включите специальные возможности (AT-SPI) в настройках системы"},
    };
    // The program speaks Russian whatever the locale.
    orvane::DiagnosticsTexts::setApplicationLanguages({"ru"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.clear();
        // The list of requests is shared by the passes, and the check below only asks whether it
        // is empty.
        access.requests.clear();
        access.states[Privacy::accessibility] = PrivacyState::denied;
        access.obstacles[Privacy::accessibility] = c.obstacle;
        access.hasSettings = false;
        PermissionsMonitor monitor({SystemPermission::accessibility}, becameActive);
        PermissionRow row(SystemPermission::accessibility, QStringLiteral("Зачем"), monitor);
        row.show();
        ASSERT_EQ(row.button()->text().toStdString(), orvane::SettingsTexts::localized("Allow"));
        QTest::mouseClick(row.button(), Qt::LeftButton);
        loop.drain();
        // A request that came to nothing shows its step only after this delay: the first drain
        // runs what the click queued, the clock then moves on, and the second drain runs what has
        // come due.
        loop.advance(SystemPermission::kSettingsDelay);
        loop.drain();
        EXPECT_EQ(!access.requests.empty(), c.asks);
        EXPECT_TRUE(row.stepLabel()->isVisible());
        EXPECT_TRUE(row.stepLabel()->text().startsWith(QString::fromUtf8(c.says)))
            << row.stepLabel()->text().toStdString();
        // Ends any watching while the monitor is still alive, because the loop lives on into the
        // next pass and the monitor does not.
        monitor.watch(std::nullopt);
    }
    // The languages are set for the whole process, so they are put back for the tests that follow.
    orvane::DiagnosticsTexts::setApplicationLanguages({});
}
