#pragma once

#include <functional>

namespace lexora {

class AppModel;
class WindowOpener;

// The first window after launch: onboarding, the settings at Permissions, the error-report
// consent question, What's New, or the settings at AI when there is no key. The steps that ask,
// schedule or read outside the model come in as functions, so the rules can be tried alone.
struct FirstWindowSteps {
    // Schedules the consent question when it still has to be asked; true when it will be.
    std::function<bool(bool onboardingFinished, bool alreadyAsked)> askConsentIfNeeded;
    // Whether the changelog has releases the user has not seen.
    std::function<bool()> hasNews;
    // Shows What's New a second from now.
    std::function<void()> showNewsLater;
    // Records the current version as seen (What's New with nothing new).
    std::function<void()> markNewsSeen;
    // Whether a cloud key is stored.
    std::function<bool()> hasKey;
};

enum class FirstWindow { onboarding, permissions, consentQuestion, whatsNew, nothing, aiSettings };

// Runs the rules in order; the first one that opens or schedules something ends the decision.
FirstWindow showFirstWindow(AppModel& model, WindowOpener& windows, const FirstWindowSteps& steps);

} // namespace lexora
