#pragma once

#include <chrono>
#include <functional>

class QMessageBox;

namespace orvane::ReportsConsent {

// The one-time question whether to send error reports: a modal alert with "Send Reports" (the
// default) and "Not Now". Brings the application forward first. True for "Send Reports".
bool askOnce();

// Unless an endpoint is configured, onboarding is finished and the user was not asked yet,
// returns false. Otherwise returns true at once and, on the main thread after `after`, brings
// the application forward, asks, passes the answer to `save` and returns to menu-bar mode when
// nothing else keeps the application regular.
bool askOnceIfNeeded(bool onboardingFinished, bool alreadyAsked, std::chrono::milliseconds after,
    std::function<void(bool)> save);

// The alert askOnce shows, built but not run (for whoever needs to look at it).
QMessageBox* makeConsentAlert();

} // namespace orvane::ReportsConsent
