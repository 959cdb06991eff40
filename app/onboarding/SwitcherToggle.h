#pragma once

#include "base/Observable.h"

#include <functional>

namespace lexora {

class SwitcherModule;

// The layout switcher's on/off state as the first-run window shows and sets it: the state now,
// a way to hear of changes, and the call that starts or stops the switcher and keeps the choice.
struct SwitcherToggle {
    std::function<bool()> isEnabled;
    std::function<base::Subscription(std::function<void()>)> subscribe;
    std::function<void(bool)> setEnabled;

    // The running program's module.
    static SwitcherToggle of(SwitcherModule& module);
};

} // namespace lexora
