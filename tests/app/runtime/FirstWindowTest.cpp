#include "app/runtime/FirstWindow.h"

#include "app/runtime/AppModel.h"
#include "platform/permissions/sim/SimPrivacyAccess.h"
#include "tests/support/RecordingWindowOpener.h"

#include <gtest/gtest.h>

using namespace lexora;

namespace {

struct Case {
    const char* name;
    bool finished;
    std::optional<int64_t> step;
    bool granted;
    bool consent;
    bool news;
    bool key;
    const char* model;
    FirstWindow expected;
};

} // namespace

TEST(FirstWindow, TheFirstMatchingRuleWins)
{
    const Case cases[] = {
        {"first run, a permission missing", false, std::nullopt, false, true, true, true, "latest:opus",
            FirstWindow::onboarding},
        {"onboarding left at a step", false, 3, true, true, true, true, "latest:opus",
            FirstWindow::onboarding},
        {"never opened, everything granted: silently finished", false, std::nullopt, true, true, true, false,
            "latest:opus", FirstWindow::consentQuestion},
        {"a permission revoked", true, 5, false, true, true, true, "latest:opus", FirstWindow::permissions},
        {"consent to ask", true, 5, true, true, true, false, "latest:opus", FirstWindow::consentQuestion},
        {"news", true, 5, true, false, true, false, "latest:opus", FirstWindow::whatsNew},
        {"a key", true, 5, true, false, false, true, "latest:opus", FirstWindow::nothing},
        {"the on-device model", true, 5, true, false, false, false, "apple-on-device", FirstWindow::nothing},
        {"no key", true, 5, true, false, false, false, "latest:opus", FirstWindow::aiSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::sim::SimPrivacyAccess access;
        auto state = c.granted ? platform::PrivacyState::granted : platform::PrivacyState::denied;
        access.states[platform::Privacy::accessibility] = state;
        access.states[platform::Privacy::inputMonitoring] = state;
        platform::installPrivacyAccess(&access);
        AppModel model(std::make_unique<Storage>(AppDatabase::inMemory(), std::nullopt));
        model.settings.onboardingFinished.set(c.finished);
        model.settings.onboardingStep.set(c.step);
        model.settings.model.set(c.model);
        test::RecordingWindowOpener windows;
        std::vector<std::string> calls;
        FirstWindowSteps steps{[&](bool finished, bool) {
                                   calls.push_back(finished ? "consent" : "consent before onboarding");
                                   return c.consent;
                               },
            [&] { return c.news; }, [&] { calls.push_back("news later"); }, [&] { calls.push_back("seen"); },
            [&] { return c.key; }};

        EXPECT_EQ(showFirstWindow(model, windows, steps), c.expected);

        using Section = std::optional<SettingsSection>;
        std::vector<Section> settings;
        if (c.expected == FirstWindow::permissions)
            settings = {SettingsSection::permissions};
        if (c.expected == FirstWindow::aiSettings)
            settings = {SettingsSection::ai};
        EXPECT_EQ(windows.settings, settings);
        EXPECT_EQ(
            windows.onboarding, std::vector<bool>(c.expected == FirstWindow::onboarding ? 1 : 0, false));
        if (c.expected == FirstWindow::whatsNew) {
            EXPECT_EQ(calls, (std::vector<std::string>{"consent", "news later"}));
        }
        if (c.expected == FirstWindow::nothing || c.expected == FirstWindow::aiSettings) {
            EXPECT_EQ(calls, (std::vector<std::string>{"consent", "seen"}));
        }
        EXPECT_EQ(model.settings.onboardingFinished.get(), c.expected != FirstWindow::onboarding);
        platform::installPrivacyAccess(nullptr);
    }
}
