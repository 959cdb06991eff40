#pragma once

#include "base/Observable.h"
#include "kit/system/AppWindowsModel.h"

#include <functional>

class QWidget;

namespace orvane {

// The single owner of the switch between menu-bar mode (the tray item only, no ordinary window)
// and regular mode (ordinary windows shown). Every ordinary window is shown through it; floating
// panels never are. Main thread only.
namespace AppWindows {

// Tracks the window until it closes (hidden by the program or the user, or destroyed), switches
// to regular mode, brings the window to the front and activates it shortly after.
void show(QWidget* window);
void track(QWidget* window);
// The window counts as closed at once.
void untrack(QWidget* window);
// `window` may be null; `done` runs after the last step.
void activate(QWidget* window, std::function<void()> done = {});
void hold();
void release();
void returnToMenuBarIfIdle();
bool hasOpenWindows();
bool isIdle();

bool hidesAppWhenLastCloses();
void setHidesAppWhenLastCloses(bool hides);

// The current mode, for the tray and whoever else shows it.
const base::Observable<ActivationPolicy>& activationPolicy();

AppWindowsModel& model();

} // namespace AppWindows
} // namespace orvane
