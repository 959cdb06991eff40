/*
 * Binds the toggle's three calls to one module, held by reference, so that module must outlive
 * every copy.
 */
#include "app/onboarding/SwitcherToggle.h"

#include "app/switcher/SwitcherModule.h"

namespace lexora {

SwitcherToggle SwitcherToggle::of(SwitcherModule& module)
{
    return {[&module] { return module.isEnabled(); },
        [&module](std::function<void()> changed) { return module.subscribe(std::move(changed)); },
        [&module](bool on) { module.setEnabled(on); }};
}

} // namespace lexora
