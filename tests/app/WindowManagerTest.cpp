/*
 * Opens, closes and reopens the settings and onboarding windows and checks what survives in
 * between. Plain labels stand in for the window contents, so the checks fall on the manager's own
 * work: which widget is reused, which section or step comes back, and when the close callback
 * runs. The onboarding step travels through the settings store, which is how a new flow finds its
 * place.
 */
#include "app/WindowManager.h"

#include "app/stores/SettingsStore.h"
#include "tests/app/stores/StoreTesting.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace lexora;

namespace {

class WindowManagerTest : public testing::Test {
protected:
    // Runs posted events while the settings and the storage still exist, since members are
    // destroyed after this body.
    ~WindowManagerTest() override { QApplication::processEvents(); }

    test::StorageFixture storage;
    SettingsStore settings{*storage.storage};
    int closed = 0;
    std::function<void()> finishOnboarding;
    WindowManager windows{settings,
        {[](auto&) { return new QLabel("settings"); },
            {{"Привет", "hand.wave"}, {"Доступ", "lock"}, {"Ключ", "key"}, {"Раскладка", "keyboard"},
                {"Готово", "checkmark"}},
            [this](orvane::OnboardingFlow&, std::function<void()> finish) {
                // Keeps the callback that ends the onboarding, so a test can finish the flow
                // without any real pages.
                finishOnboarding = std::move(finish);
                return new QLabel("onboarding");
            },
            [this] { ++closed; }}};
};

} // namespace

TEST_F(WindowManagerTest, TheSettingsWindowIsKeptWithItsSection)
{
    windows.showSettings(std::nullopt);
    QWidget* window = windows.settingsWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(windows.settingsNavigation().current(), SettingsSection::general);
    EXPECT_EQ(window->windowTitle(), "Настройки Lexora");

    windows.settingsNavigation().setQuery("клав");
    // Asking for a section also clears the search typed above and puts the section left behind
    // into the back history.
    windows.showSettings(SettingsSection::permissions);
    EXPECT_EQ(windows.settingsNavigation().current(), SettingsSection::permissions);
    EXPECT_EQ(windows.settingsNavigation().query(), "");
    EXPECT_EQ(
        windows.settingsNavigation().backHistory(), std::vector<SettingsSection>{SettingsSection::general});

    window->close();
    EXPECT_EQ(closed, 1);
    // Without a section the window returns at the last one shown, not at general.
    windows.showSettings(std::nullopt);
    EXPECT_EQ(windows.settingsWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(windows.settingsNavigation().current(), SettingsSection::permissions);
}

TEST_F(WindowManagerTest, TheOnboardingResumesAtItsStoredStep)
{
    windows.showOnboarding(false);
    EXPECT_EQ(settings.onboardingStep.get(), 0) << "stored from the first opening";
    QWidget* first = windows.onboardingWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), WindowManager::kOnboardingSize);
    EXPECT_EQ(first->minimumSize(), first->maximumSize()) << "it cannot be resized";

    windows.onboardingFlow()->go(3);
    EXPECT_EQ(settings.onboardingStep.get(), 3);
    windows.showOnboarding(false);
    EXPECT_EQ(windows.onboardingWindow(), first) << "an open window is only raised";

    first->close();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(windows.onboardingFlow());
    // Gives the closed window's posted events a turn before a new window is opened.
    QApplication::processEvents();
    windows.showOnboarding(false);
    EXPECT_EQ(windows.onboardingFlow()->index(), 3);

    // Passing true restarts the flow even while a window is open, and overwrites the stored 3 with
    // 0.
    windows.showOnboarding(true);
    EXPECT_EQ(windows.onboardingFlow()->index(), 0);
    EXPECT_EQ(settings.onboardingStep.get(), 0);

    finishOnboarding();
    EXPECT_FALSE(windows.onboardingWindow());
}
