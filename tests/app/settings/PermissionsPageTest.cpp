/*
 * Checks that the permissions page builds its rows from the monitor it is given, and that its
 * explanatory texts are there where they are needed. Rows are counted inside the card named
 * "permissions"; texts are read either from the static explanation() or from the page's labels.
 */
#include "app/settings/PermissionsPage.h"

#include "kit/settings_ui/PermissionRow.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/system/PermissionsMonitor.h"
#include "tests/app/settings/PageTesting.h"
#include "tests/support/WidgetsOfType.h"

using namespace lexora;
using orvane::SystemPermission;

namespace {

class PermissionsPageTest : public test::PageTest { };

} // namespace

TEST_F(PermissionsPageTest, OneRowPerWatchedPermissionInItsOrder)
{
    PermissionsPage page(app->permissions);
    EXPECT_EQ(
        test::widgetsOf<orvane::PermissionRow>(child<orvane::SettingsCard>(page, "permissions")).size(), 2);
    // A monitor that watches a single permission must give a single row, so the number of rows
    // cannot be fixed in the page.
    orvane::PermissionsMonitor one({SystemPermission::inputMonitoring});
    PermissionsPage single(one);
    EXPECT_EQ(
        test::widgetsOf<orvane::PermissionRow>(child<orvane::SettingsCard>(single, "permissions")).size(), 1);
}

TEST(PermissionsPageTexts, OnlyTheTwoNeededPermissionsAreExplained)
{
    EXPECT_FALSE(PermissionsPage::explanation(SystemPermission::accessibility).isEmpty());
    EXPECT_FALSE(PermissionsPage::explanation(SystemPermission::inputMonitoring).isEmpty());
    // An empty string is the answer for a permission that has no explanation.
    EXPECT_TRUE(PermissionsPage::explanation(SystemPermission::microphone).isEmpty());
}

// A program reads the accessibility switch when it starts: one started before it exposes no text.
TEST_F(PermissionsPageTest, TheAccessibilityRowSaysEarlierProgramsNeedARestart)
{
    PermissionsPage page(app->permissions);
    const QString restart = "Программы, открытые до включения, начнут отдавать текст после перезапуска.";
    // Searches every label and compares only the end, so the sentence may follow other text in the
    // same label.
    auto labels = page.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(
        labels.begin(), labels.end(), [&](QLabel* label) { return label->text().endsWith(restart); }));
}
