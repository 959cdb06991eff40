#pragma once

#include "base/Observable.h"
#include "core/hotkeys/HotkeyTarget.h"

#include <functional>
#include <optional>
#include <string>

namespace lexora {

class HotkeyCenter;
class HotkeysStore;

// What a fired hotkey reaches. The panel and the layout switcher fill their parts when they
// exist; a target without a receiver does nothing when pressed, and its binding stays.
struct HotkeyReceivers {
    struct Panel {
        virtual ~Panel() = default;
        virtual void showPanel() = 0;
        virtual void showEmoji() = 0;
        virtual void runDirect(const std::string& actionID) = 0;
    };
    struct Switcher {
        virtual ~Switcher() = default;
        virtual void handle(LayoutCommand command) = 0;
    };

    Panel* panel = nullptr;
    Switcher* switcher = nullptr;
    // Whether an AI action with this id exists and is enabled.
    std::function<bool(const std::string& actionID)> isActionEnabled;
};

namespace Hotkeys {

// Once at launch: the centre's handler dispatches to `receivers`, the stored bindings are
// applied, and every save of the store applies them again while the subscription is held.
[[nodiscard]] base::Subscription connect(
    HotkeysStore& store, HotkeyCenter& center, HotkeyReceivers receivers);

// Dispatch of one fired target: the panel and the emoji picker open on the next turn of the
// main loop; actions and layout commands run at once.
void dispatch(const HotkeyTarget& target, const HotkeyReceivers& receivers);

} // namespace Hotkeys
} // namespace lexora
