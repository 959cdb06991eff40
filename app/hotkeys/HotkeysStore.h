#pragma once

#include "base/Observable.h"
#include "core/hotkeys/HotkeyBindings.h"

#include <functional>
#include <optional>
#include <string>

namespace lexora {

class Storage;

// The persisted hotkey bindings: every change is written at once to the setting "hotkeys" and
// reported to every listener. Main thread.
class HotkeysStore {
public:
    // Reads the row, or the defaults when it is missing or does not decode.
    explicit HotkeysStore(Storage& storage);

    // Assigning does not save: the program's own changes go through the three operations.
    base::Observable<HotkeyBindings> bindings;
    // Tells every listener after each save.
    [[nodiscard]] base::Subscription subscribe(std::function<void()> onChange);
    // The display title of a target, for conflict messages.
    std::function<std::string(const HotkeyTarget&)> title
        = [](const HotkeyTarget&) { return std::string("?"); };

    // nullopt when the hotkey is bound to the target now (newly or already); else the title of
    // the target that holds it, and nothing changes.
    std::optional<std::string> add(const Hotkey& hotkey, const HotkeyTarget& target);
    void remove(const Hotkey& hotkey, const HotkeyTarget& target);
    void removeAll(const HotkeyTarget& target);

private:
    void save();

    Storage& storage_;
    base::Signal<> changed_;
};

} // namespace lexora
