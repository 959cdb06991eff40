#pragma once

#include "base/Observable.h"

namespace orvane {

// Told each time the application becomes active (one of its windows gets the focus after none
// had it). Connected to Qt on first use when a Qt application exists; tests emit it themselves.
base::Signal<>& applicationDidBecomeActive();

} // namespace orvane
