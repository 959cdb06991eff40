#pragma once

#include "kit/changelog/Changelog.h"
#include "kit/changelog/WhatsNewTracker.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace orvane {

// After an update, the news of the versions the user has not seen yet, shown once; on request,
// the whole history. Escape and Ctrl+W close the window. Main thread only.
namespace WhatsNew {

inline constexpr int kWindowWidth = 560;
inline constexpr int kWindowHeight = 480;

// Brings a freshly made window on screen; the application shows it through the window mode.
// An empty function restores the default (show, raise, activate).
void setPresent(std::function<void(QWidget*)> present);

// The program's version; "0" when the build carries none.
std::string currentVersion();
std::string menuTitle();

// A fresh install records its own version, so it shows no news.
void rememberIfFresh(const WhatsNewTracker& tracker);
// Writes nothing.
bool hasUpdate(const std::optional<Changelog>& changelog, const WhatsNewTracker& tracker);
// Shows the pending news, if any, then records the current version.
void showIfUpdated(const std::optional<Changelog>& changelog, const WhatsNewTracker& tracker);
// Every released version; never touches the record.
void showHistory(const std::optional<Changelog>& changelog);

// The window shown last, until the next one replaces it (null before the first).
QWidget* window();

} // namespace WhatsNew
} // namespace orvane
