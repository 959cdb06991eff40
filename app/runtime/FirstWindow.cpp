/*
 * Picks the first window after launch through a chain of early returns, so a later rule can rely
 * on every earlier one having passed. Settings and permissions come from the model, while `steps`
 * supplies the rest; its functions are called without a check, so each must be set.
 */
#include "app/runtime/FirstWindow.h"

#include "app/runtime/AppModel.h"
#include "app/runtime/WindowOpener.h"

namespace lexora {

FirstWindow showFirstWindow(AppModel& model, WindowOpener& windows, const FirstWindowSteps& steps)
{
    SettingsStore& settings = model.settings;
    bool allGranted = model.permissions.allGranted();
    // Someone who already granted everything is not led through the onboarding.
    if (!settings.onboardingFinished.get() && !settings.onboardingStep.get() && allGranted)
        settings.onboardingFinished.set(true);
    if (!settings.onboardingFinished.get()) {
        windows.showOnboarding(false);
        return FirstWindow::onboarding;
    }
    if (!allGranted) {
        windows.showSettings(SettingsSection::permissions);
        return FirstWindow::permissions;
    }
    if (steps.askConsentIfNeeded(settings.onboardingFinished.get(), settings.errorReportsAsked.get()))
        return FirstWindow::consentQuestion;
    if (steps.hasNews()) {
        steps.showNewsLater();
        return FirstWindow::whatsNew;
    }
    // Reached only without unseen releases; when there are some, this function leaves them
    // unmarked.
    steps.markNewsSeen();
    // The on-device model works without a key, so choosing it also ends the launch quietly.
    if (steps.hasKey() || settings.model.get() == SettingsStore::kOnDeviceModelID)
        return FirstWindow::nothing;
    windows.showSettings(SettingsSection::ai);
    return FirstWindow::aiSettings;
}

} // namespace lexora
