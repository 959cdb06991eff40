#include "app/settings/GeneralPage.h"

#include "base/XdgPaths.h"
#include "kit/diagnostics/DiagnosticsTesting.h"
#include "kit/diagnostics/ErrorReporter.h"
#include "kit/diagnostics/Log.h"
#include "kit/settings_ui/PillButton.h"
#include "kit/settings_ui/SettingsCard.h"
#include "kit/settings_ui/SettingsSwitch.h"
#include "kit/settings_ui/ToggleRow.h"
#include "platform/login/LoginItem.h"
#include "tests/app/settings/PageTesting.h"

#include <QUrl>

using namespace lexora;

namespace {

// A login item whose registration the test can refuse.
class FakeLoginItem final : public platform::LoginItem {
public:
    platform::LoginItemStatus status() const override { return state; }
    void registerItem() override
    {
        // Throws before the state changes, so status keeps reporting the item as not registered.
        if (refuse)
            throw platform::LoginItemError("refused");
        state = platform::LoginItemStatus::enabled;
    }
    void unregisterItem() override { state = platform::LoginItemStatus::notRegistered; }

    platform::LoginItemStatus state = platform::LoginItemStatus::notRegistered;
    bool refuse = false;
};

class GeneralPageTest : public test::PageTest {
protected:
    GeneralPageTest() { platform::installLoginItem(&login); }
    ~GeneralPageTest() override
    {
        // Runs while the login member is still alive, since members are destroyed after the
        // destructor body. Without it the installed pointer would outlast the object.
        platform::installLoginItem(nullptr);
        // One test configures an error reporting endpoint; left in place, it would add the consent
        // row to the pages of later tests.
        orvane::DiagnosticsTesting::resetDiagnostics();
    }
    // Builds a new page on each call, so a test can change the global setup first and then see
    // what a page made afterwards shows.
    std::unique_ptr<GeneralPage> open()
    {
        return std::make_unique<GeneralPage>(app->settings, windows, workspace);
    }
    FakeLoginItem login;
};

} // namespace

TEST_F(GeneralPageTest, TheLoginSwitchEndsOnWhatTheLoginItemReports)
{
    auto page = open();
    auto* toggle = child<orvane::SettingsSwitch>(*page, "generalLaunchAtLogin");
    EXPECT_FALSE(toggle->isChecked());
    login.refuse = true;
    toggle->click();
    EXPECT_FALSE(toggle->isChecked()) << "a refused registration turns the switch back";
    EXPECT_FALSE(page->launchAtLogin());
    // The same switch is clicked again after the refusal, so it must have really gone back to off:
    // from on, this click would unregister.
    login.refuse = false;
    toggle->click();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(login.state, platform::LoginItemStatus::enabled);
    toggle->click();
    EXPECT_EQ(login.state, platform::LoginItemStatus::notRegistered);
}

TEST_F(GeneralPageTest, DataButtonsGoThroughTheWorkspaceAndTheOpener)
{
    auto page = open();
    child<orvane::PillButton>(*page, "generalShowFolder")->click();
    child<orvane::PillButton>(*page, "generalShowLog")->click();
    child<orvane::PillButton>(*page, "generalRestartOnboarding")->click();
    using Call = platform::sim::RecordingWorkspace::Call;
    // The folder is opened as a file URL, so the expected text is built through QUrl and gets the
    // same escaping. The log below is revealed by its plain path.
    const std::string folder
        = QUrl::fromLocalFile(QString::fromStdString((base::xdgDataHome() / "Lexora").string()))
              .toString()
              .toStdString();
    // Comparing the whole list also fixes the order and rules out further calls, such as one from
    // the onboarding button.
    EXPECT_EQ(workspace.calls,
        (std::vector<Call>{{"open", folder, {}}, {"reveal", orvane::Log::fileURL().string(), {}}}));
    EXPECT_EQ(windows.onboarding, std::vector<bool>{true});
}

TEST_F(GeneralPageTest, TheConsentRowExistsOnlyWithAnEndpointAndWritesAtOnce)
{
    // The temporary page lives until the end of the full expression, long enough for the row count
    // to be read.
    EXPECT_EQ(child<orvane::SettingsCard>(*open(), "generalData")->rows()->rowCount(), 3);
    EXPECT_FALSE(open()->findChild<QWidget*>("generalConsent"));

    // Has to come before the page is opened: the two pages above, made without an endpoint, have
    // three rows and no consent row.
    orvane::ErrorReporter::configure(server.url() + "/events");
    auto page = open();
    EXPECT_EQ(child<orvane::SettingsCard>(*page, "generalData")->rows()->rowCount(), 4);
    auto* consent = child<orvane::ToggleRow>(*page, "generalConsent");
    EXPECT_FALSE(consent->isOn());
    consent->toggle()->click();
    EXPECT_TRUE(app->settings.sendErrorReports.get());
    consent->toggle()->click();
    EXPECT_FALSE(app->settings.sendErrorReports.get());
    EXPECT_FALSE(app->settings.errorReportsAsked.get()) << "the page never answers the launch question";
}
