#include "kit/settings_ui/PermissionRow.h"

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
    const Case cases[] = {
        {"granted", PrivacyState::granted, true, nullptr},
        {"denied after asking", PrivacyState::denied, true, "Open Settings"},
        {"denied, never asked", PrivacyState::denied, false, "Allow"},
        {"not determined", PrivacyState::notDetermined, false, "Allow"},
    };
    for (const Case& c : cases) {
        access.states[Privacy::accessibility] = c.state;
        defaults.clear();
        if (c.requested)
            SystemPermission::accessibility.markRequested();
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
    access.grantOnRequest = true;
    QTest::mouseClick(row.button(), Qt::LeftButton);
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
        EXPECT_EQ(access.openedSettings.back(), Privacy::accessibility);
        EXPECT_EQ(row.stepLabel()->isVisible(), !works) << works;
        EXPECT_EQ(row.stepLabel()->text().toStdString(), SystemPermission::accessibility.settingsStep());
    }
}
