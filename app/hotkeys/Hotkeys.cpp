/*
 * Routes a fired target to the panel or the layout switcher, and keeps the centre's bindings in
 * step with the store after each save.
 */
#include "app/hotkeys/Hotkeys.h"

#include "app/hotkeys/HotkeyCenter.h"
#include "app/hotkeys/HotkeysStore.h"
#include "base/MainLoop.h"

namespace lexora::Hotkeys {

void dispatch(const HotkeyTarget& target, const HotkeyReceivers& receivers)
{
    switch (target.kind()) {
    case HotkeyTarget::Case::panel:
        if (auto* panel = receivers.panel)
            base::mainLoop().post([panel] { panel->showPanel(); });
        break;
    case HotkeyTarget::Case::emoji:
        if (auto* panel = receivers.panel)
            base::mainLoop().post([panel] { panel->showEmoji(); });
        break;
    case HotkeyTarget::Case::action:
        // Without an `isActionEnabled` callback no action runs.
        if (receivers.panel && receivers.isActionEnabled && receivers.isActionEnabled(target.actionID()))
            receivers.panel->runDirect(target.actionID());
        break;
    case HotkeyTarget::Case::layout:
        if (receivers.switcher)
            receivers.switcher->handle(target.command());
        break;
    }
}

base::Subscription connect(HotkeysStore& store, HotkeyCenter& center, HotkeyReceivers receivers)
{
    // The receivers are copied here, so the caller must fill them before connecting; pointers set
    // later in its own struct are not seen. The store and the centre are held by reference and
    // must outlive the subscription.
    center.handler = [receivers](const HotkeyTarget& target) { dispatch(target, receivers); };
    center.apply(store.bindings.get());
    return store.subscribe([&store, &center] { center.apply(store.bindings.get()); });
}

} // namespace lexora::Hotkeys
